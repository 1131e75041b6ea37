#include "editor/UiEditVideoDialog.h"

#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "editor/EditorFrame.h"
#include "foundation/ArchiveStore.h"
#include "foundation/HeldArchives.h"
#include "platform/Logging.h"
#include "widgets/ElideText.h"
#include "widgets/HeldArchiveNotice.h"
#include "widgets/MaskedDialog.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiErrorLabel.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiExtendTextEdit.h"
#include "widgets/WindowPlacement.h"

namespace {
constexpr int kWidth = 630;
constexpr int kHeight = 504;
const char kCounterStyle[] =
    "QLabel{color:#99a2aa;font:14px;border:none;background:transparent;padding-right:10px;}";
const char kCaptionStyle[] = "QLabel{border:none;font-size:12px;color:#222222;}";
}  // namespace

UiEditVideoDialog::UiEditVideoDialog(QWidget* parent)
    : QWidget(parent ? parent->window() : nullptr) {
  QWidget* top = parentWidget();
  mask_ = new MaskedDialog(top);

  close_button_ = BuildEditorFrame(this, kHeight, tr("edit video info"));
  connect(close_button_, &QPushButton::clicked, this, &UiEditVideoDialog::sltClose);

  archive_title_ = new QLabel(this);
  archive_title_->setTextFormat(Qt::PlainText);
  archive_title_->setStyleSheet(QStringLiteral("QLabel{border:none;font-size:14px;color:#222222;}"));
  archive_title_->setFixedHeight(14);
  archive_title_->setMaximumWidth(500);
  archive_title_->move(40, 73);
  archive_title_->resize(0, 14);

  part_badge_ = new QLabel(this);
  part_badge_->setTextFormat(Qt::PlainText);
  part_badge_->setStyleSheet(QStringLiteral(
      "QLabel{border:none;background-image:url(:/ID_ICON_FENP);font-size:12px;color:#ffffff;}"));
  part_badge_->setAlignment(Qt::AlignCenter);
  part_badge_->setFixedSize(28, 14);
  part_badge_->move(46, 73);

  auto* content = new QWidget(this);
  content->move(0, archive_title_->height() + 100);
  content->setFixedWidth(kWidth);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(41, 0, 0, 0);
  layout->setSpacing(0);
  layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* title_caption = new QLabel(tr("title"), content);
  title_caption->setFixedSize(60, 12);
  title_caption->setStyleSheet(QLatin1String(kCaptionStyle));
  // The edits report their length to this dialog's sltTitErr / sltDescErr.
  title_edit_ = new UiExtendLineEdit(this);
  title_edit_->SetSize(550, 40);
  title_edit_->setFixedSize(550, 40);
  title_edit_->InitCounter(UiExtendLineEdit::kMaxLength);
  title_edit_->SetStyleSheets(
      QStringLiteral("QLineEdit{border:none;color:#222222;background:transparent;font:14px;"
                     "padding:0 8px;}"),
      QLatin1String(kCounterStyle));
  title_edit_->SetPlaceholder(tr("please fill in the video's title"));
  title_error_ = new UiErrorLabel(content);
  title_error_->SetTopPadding(5);
  title_error_->hide();

  auto* desc_caption = new QLabel(tr("desc"), content);
  desc_caption->setFixedSize(60, 12);
  desc_caption->setStyleSheet(QLatin1String(kCaptionStyle));
  desc_edit_ = new UiExtendTextEdit(this);
  desc_edit_->SetMaxLength(UiExtendTextEdit::kMaxLength);
  desc_edit_->SetSize(550, 160);
  desc_edit_->setFixedSize(550, 160);
  desc_edit_->SetStyleSheets(
      QStringLiteral("QTextEdit{border:none;color:#222222;background:transparent;font:14px;"
                     "padding:0 8px;}"),
      QLatin1String(kCounterStyle));
  desc_edit_->SetPlaceholder(tr("please fill in the video's desc"));
  desc_error_ = new UiErrorLabel(content);
  desc_error_->SetTopPadding(5);
  desc_error_->hide();

  save_button_ = new QPushButton(tr("save the partion's info"), content);
  save_button_->setFixedSize(118, 36);
  save_button_->setCursor(Qt::PointingHandCursor);
  save_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:1px;background:#ff709f;border-radius:4px;color:#ffffff;font-size:14px}"
      "QPushButton:hover{border:1px;background:#ff85ad;border-radius:4px;color:#ffffff;"
      "font-size:14px}"));
  connect(save_button_, &QPushButton::clicked, this, &UiEditVideoDialog::sltSaveInfo);

  layout->addWidget(title_caption);
  layout->addSpacing(13);
  layout->addWidget(title_edit_);
  layout->addWidget(title_error_);
  layout->addSpacing(27);
  layout->addWidget(desc_caption);
  layout->addSpacing(13);
  layout->addWidget(desc_edit_);
  layout->addWidget(desc_error_);
  layout->addSpacing(28);
  layout->addWidget(save_button_);
  content->setFixedHeight(kHeight - content->y());
}

UiEditVideoDialog::~UiEditVideoDialog() {
  // Whichever way the dialog goes, its mask goes with it.
  if (mask_) mask_->close();
}

void UiEditVideoDialog::SetHeader(qint64 aid, const std::string& archive_title,
                                  const QString& part_label) {
  aid_ = aid;
  // The archive's title shortened to the header's 500 px, which a shortened
  // title takes whole.
  const QString title = QString::fromStdString(archive_title);
  archive_title_->setText(ElideText(archive_title_, title, 500, Qt::ElideRight));
  archive_title_->adjustSize();
  if (archive_title_->text() != title) archive_title_->resize(500, archive_title_->height());
  part_badge_->setText(part_label);
  part_badge_->move(archive_title_->geometry().right() + 1 + 6, archive_title_->y());
}

void UiEditVideoDialog::SetVideoInfo(qint64 id, const videoInfo& info) {
  part_ = info;
  title_edit_->SetText(QString::fromStdString(info.eptitle));
  desc_edit_->Edit()->setPlainText(QString::fromStdString(info.description));
}

void UiEditVideoDialog::ShowEditFailed(QWidget* parent) {
  auto* notice = new UiConfirmDialog(parent);
  notice->SetTitle(tr("notify"));
  notice->SetText(tr("edit failed"));
  notice->ShowDialog();
}

MaskedDialog* UiEditVideoDialog::Mask() const { return mask_.data(); }

void UiEditVideoDialog::ShowWithMask() {
  if (mask_) mask_->show();
  // Over the middle of the window it belongs to, where the mask lies.
  CentreOverOwner(this, parentWidget());
  show();
}

void UiEditVideoDialog::sltClose() { Save(Via::kClose); }

void UiEditVideoDialog::CloseForLeaving() { Save(Via::kLeaving); }

void UiEditVideoDialog::sltSaveInfo() {
  Save(sender() == save_button_ ? Via::kSaveButton : Via::kClose);
}

void UiEditVideoDialog::sltTitErr(int code) {
  if (code == 2) {
    title_error_->setText(tr("the title can't be longer than 80"));
    title_error_->show();
    title_edit_->ShowError();
  } else {
    title_error_->hide();
  }
}

void UiEditVideoDialog::sltDescErr(int code) {
  if (code == 2) {
    desc_error_->setText(tr("the desc can't be longer than 250"));
    desc_error_->show();
    desc_edit_->ShowError();
  } else {
    desc_error_->hide();
  }
}

void UiEditVideoDialog::Save(Via via) {
  if (closed_) return;
  const bool leaving = via == Via::kLeaving;
  if (!title_error_->isHidden() || !desc_error_->isHidden()) {
    if (via != Via::kSaveButton) CloseWithMask();
    return;
  }
  QString title = title_edit_->Text();
  if (title.isEmpty()) title = part_badge_->text();
  const std::string title_utf8 = title.toStdString();
  const std::string desc_utf8 = desc_edit_->Text().toStdString();

  videoInfo edited = part_;
  qint64 aid = aid_;
  if (part_.upload.id > 0) {
    ArchiveStore* store = ArchiveStore::GetInstance();
    const videoInfo stored = store->GetVideoInfo(part_.upload.id);
    // The id may name another part by now (this one deleted, another
    // user's store loaded): that part is not the one edited.
    if (stored.upload.id != part_.upload.id || stored.tree_id != part_.tree_id ||
        stored.upload.filepath != part_.upload.filepath) {
      LOG(WARNING) << "Edit part: part " << part_.upload.id << " no longer stored";
      // The part left the store meanwhile (its archive committed, its
      // addition refused): the user is told that the edit was not kept.
      QWidget* owner = parentWidget();
      CloseWithMask();
      if (!leaving) ShowEditFailed(owner);
      return;
    }
    // A request for the archive carries the part as it was when it left:
    // the edit waits (the dialog stays open) until its answer. Leaving
    // cannot wait: the edit goes.
    if (leaving && HeldArchives::Contains(stored.tree_id)) {
      CloseWithMask();
      return;
    }
    if (HeldArchiveNotice::Refused(this, stored.tree_id)) return;
    // A part the site does not have yet is changed in the store, which is
    // what its upload and its addition to the archive send; one the site
    // has (copied from a submitted archive) is changed on the site.
    if (!stored.IsOnSite()) {
      store->ModifyVideoInfo(part_.upload.id, [&](videoInfo& part) {
        part.eptitle = title_utf8;
        part.description = desc_utf8;
      });
      emit sigSetTitle(title);
      CloseWithMask();
      return;
    }
    edited = stored;
    if (!ugcInfo::IsSiteAid(aid)) aid = store->GetUgcInfo(stored.tree_id).aid;
  }
  if (leaving) {
    CloseWithMask();
    return;
  }
  // The archive on the site has a local copy whose request is on its way.
  if (HeldArchiveNotice::RefusedSiteArchive(this, aid)) return;
  // Only the opener sends a server part's edit; without one nothing would
  // be saved, so the new title is not shown as if it were.
  if (!isSignalConnected(QMetaMethod::fromSignal(&UiEditVideoDialog::sigEditVideo))) {
    LOG(WARNING) << "Edit part: no sender for the server part " << part_.upload.filename;
    CloseWithMask();
    return;
  }
  edited.eptitle = title_utf8;
  edited.description = desc_utf8;
  part_ = edited;
  emit sigEditVideo(aid, edited);
  emit sigSetTitle(title);
  CloseWithMask();
}

void UiEditVideoDialog::CloseWithMask() {
  closed_ = true;
  if (mask_) mask_->close();
  close();
}

void UiEditVideoDialog::paintEvent(QPaintEvent* event) { PaintEditorFrame(this); }
