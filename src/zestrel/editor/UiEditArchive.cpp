#include "editor/UiEditArchive.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>

#include "editor/UiEditBaseInfo.h"
#include "editor/UiEditCoverInfo.h"
#include "editor/UiEditDetailInfo.h"
#include "editor/UiTemplateDialog.h"
#include "foundation/ArchiveStates.h"
#include "editor/EditorFrame.h"
#include "foundation/ArchiveStore.h"
#include "foundation/EditorOpenFlag.h"
#include "foundation/HeldArchives.h"
#include "platform/Logging.h"
#include "widgets/HeldArchiveNotice.h"
#include "widgets/MaskedDialog.h"
#include "widgets/UiConfirmDialog.h"

namespace {

constexpr int kWidth = 630;
constexpr int kHeight = 615;
constexpr int kTallHeight = 653;
constexpr int kPageAreaHeight = 520;

QString StepStyle(const char* color, const QString& image) {
  QString style = QStringLiteral(
                      "QLabel{font-size:12px;color:%1;background:transparent;padding-left:32px;")
                      .arg(QLatin1String(color));
  if (!image.isEmpty()) style += QStringLiteral("background-image:url(%1)").arg(image);
  return style + QStringLiteral("}");
}

}  // namespace

UiEditArchive::UiEditArchive(QWidget* parent) : QWidget(parent ? parent->window() : nullptr) {
  QWidget* top = parentWidget();
  mask_ = new MaskedDialog(top);

  close_button_ = BuildEditorFrame(this, kHeight, tr("edit archive"));
  connect(close_button_, &QPushButton::clicked, this, &UiEditArchive::sltClose);

  const QRect label_rects[3] = {{40, 73, 134, 21}, {169, 73, 129, 21}, {293, 73, 127, 21}};
  const QRect button_rects[3] = {{40, 73, 130, 21}, {179, 73, 120, 21}, {303, 73, 117, 21}};
  const QString captions[3] = {tr("1 base info"), tr("2 detail info"), tr("3 cover info")};
  for (int i = 0; i < 3; ++i) {
    step_labels_[i] = new QLabel(captions[i], this);
    step_labels_[i]->setGeometry(label_rects[i]);
    step_buttons_[i] = new QPushButton(this);
    step_buttons_[i]->setGeometry(button_rects[i]);
    // Without "border:none" the styled button paints an opaque frame
    // over the step label.
    step_buttons_[i]->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none}"));
  }
  connect(step_buttons_[0], &QPushButton::clicked, this, &UiEditArchive::sltToBaseInfo);
  connect(step_buttons_[1], &QPushButton::clicked, this, &UiEditArchive::sltToDetail);
  connect(step_buttons_[2], &QPushButton::clicked, this, &UiEditArchive::sltToCover);

  template_button_ = new QPushButton(tr("use template"), this);
  template_button_->setGeometry(505, 73, 78, 21);
  template_button_->setCursor(Qt::PointingHandCursor);
  template_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_ICON_MOBAN_NORMAL);"
      "background-repeat:no-repeat;background-position:left center;text-align:right;"
      "font-size:14px;padding-bottom:4px;color:#f25d8e;}"
      "QPushButton:hover{background-image:url(:/ID_ICON_MOBAN_HOVER);color:#ff709f;}"
      "QPushButton:disabled{background-image:url(:/ID_ICON_MOBAN_DISABLE);color:#b8b8b8;}"));
  connect(template_button_, &QPushButton::clicked, this, &UiEditArchive::sltShowTemplateDialog);

  page_area_ = new QWidget(this);
  page_area_->setGeometry(40, 110, 580, kPageAreaHeight);
  page_stack_ = new QStackedLayout(page_area_);
  base_page_ = new UiEditBaseInfo(page_area_);
  detail_page_ = new UiEditDetailInfo(page_area_);
  cover_page_ = new UiEditCoverInfo(page_area_);
  page_stack_->addWidget(base_page_);
  page_stack_->addWidget(detail_page_);
  page_stack_->addWidget(cover_page_);

  connect(base_page_, &UiEditBaseInfo::sigNextStep, this, &UiEditArchive::sltToDetailInfo);
  connect(base_page_, &UiEditBaseInfo::sigCloseTemplateDlg, this,
          &UiEditArchive::sltCloseTempletDialog);
  connect(detail_page_->PreviousButton(), &QPushButton::clicked, this,
          &UiEditArchive::sltToBaseInfo);
  connect(detail_page_, &UiEditDetailInfo::sigNextStep, this, &UiEditArchive::sltToCoverInfo);
  connect(detail_page_, &UiEditDetailInfo::sigChangeSize, this, &UiEditArchive::sltChangeSize);
  connect(cover_page_->SubmitButton(), &QPushButton::clicked, this, &UiEditArchive::sltSubmit);
  connect(cover_page_->LastStepButton(), &QPushButton::clicked, this,
          &UiEditArchive::sltToDetailInfo);
  connect(cover_page_, &UiEditCoverInfo::sigCloseTemplateDlg, this,
          &UiEditArchive::sltCloseTempletDialog);
  ConnectSubmitTo(top);

  sltToBaseInfo();
  EditorOpenFlag = true;
  if (top) {
    anchor_x_ = top->x() + 195;
    anchor_y_ = top->y() + 46;
  }
}

UiEditArchive::~UiEditArchive() {
  if (mask_) mask_->close();
  // An editor closed by its own paths cleared the flag then; by the time
  // it is deleted a new editor may have set it again.
  if (!closed_) EditorOpenFlag = false;
}

void UiEditArchive::ConnectSubmitTo(QWidget* window) {
  if (!window) return;
  // The main window's slots are reached by name; a window without them
  // is reported instead of leaving a silent connection failure.
  const QMetaObject* meta = window->metaObject();
  if (meta->indexOfSlot(QMetaObject::normalizedSignature("sltSubmit(qint64)")) >= 0) {
    connect(this, SIGNAL(sigSubmit(qint64)), window, SLOT(sltSubmit(qint64)));
  } else {
    LOG(ERROR) << "Editor: the window has no sltSubmit(qint64)";
  }
  if (meta->indexOfSlot(QMetaObject::normalizedSignature("sltSubmit(ugcInfo)")) >= 0) {
    connect(this, SIGNAL(sigSubmit(ugcInfo)), window, SLOT(sltSubmit(ugcInfo)));
  } else {
    LOG(ERROR) << "Editor: the window has no sltSubmit(ugcInfo)";
  }
}

QWidget* UiEditArchive::CurrentPage() const { return page_stack_->currentWidget(); }

UiTemplateDialog* UiEditArchive::TemplatePopup() const { return template_popup_.data(); }

MaskedDialog* UiEditArchive::Mask() const { return mask_.data(); }

void UiEditArchive::SetLook(int step, Look look) {
  static const char* const kImages[3][3] = {
      {":/ID_STEP1_1", ":/ID_STEP1_2", ""},
      {":/ID_STEP2_1", ":/ID_STEP2_2", ":/ID_STEP2_3"},
      {":/ID_STEP3_1", ":/ID_STEP3_2", ":/ID_STEP3_3"},
  };
  static const char* const kColors[3] = {"#ffffff", "#ff709f", "#6d757a"};
  const int look_index = static_cast<int>(look);
  step_labels_[step - 1]->setStyleSheet(
      StepStyle(kColors[look_index], QLatin1String(kImages[step - 1][look_index])));
}

void UiEditArchive::ShowWithMask() {
  if (mask_) mask_->show();
  // Where the popups expect it, over the middle of the main window (a window
  // system without a window manager would leave it in the screen's corner).
  if (parentWidget()) move(anchor_x_, anchor_y_);
  show();
}

void UiEditArchive::LoadArchiveById(qint64 id) {
  archive_id_ = id;
  archive_ = ArchiveStore::GetInstance()->GetUgcInfo(id);
  ShowArchive(archive_);
}

void UiEditArchive::LoadArchiveInfo(const ugcInfo& info) {
  archive_ = info;
  ShowArchive(archive_);
}

void UiEditArchive::ShowArchive(const ugcInfo& info) {
  base_page_->SetInfo(info);
  detail_page_->SetInfo(info);
  cover_page_->SetInfo(info);
  if (info.state == kLocalArchiveState) return;
  MarkStepsDone();
  template_button_->setEnabled(false);
  if (SkipBaseInfoStates.count(info.state)) {
    base_enabled_ = false;
    template_button_->setEnabled(false);
    sltToDetailInfo();
  }
}

void UiEditArchive::MarkStepsDone() {
  step3_reached_ = true;
  SetLook(3, Look::kReached);
  step2_reached_ = true;
  SetLook(2, Look::kReached);
}

void UiEditArchive::CollectInfo(bool closing) {
  if (archive_id_ == -1) {
    // An archive on the site travels with the submission; what the details
    // show changes once the site has taken the edit (their reload).
    base_page_->GetInfo(archive_);
    detail_page_->GetInfo(archive_);
    cover_page_->SaveCover(archive_);
    return;
  }
  ArchiveStore* store = ArchiveStore::GetInstance();
  ugcInfo edited = store->GetUgcInfo(archive_id_);
  if (edited.id != archive_id_) {
    LOG(WARNING) << "Editor: archive " << archive_id_ << " is no longer stored";
    emit sigUpdateInfo();
    return;
  }
  base_page_->GetInfo(edited);
  detail_page_->GetInfo(edited);
  cover_page_->SaveCover(edited);
  // A local copy of an archive on the site sends what was typed when its
  // editor closes only if the copy was confirmed for submission and lacks
  // nothing (else the window sends no edit): closing any other leaves the
  // copy as the site has it, as for an archive shown there, so that its
  // row and the cards of its part order name nothing the site never got.
  if (closing && edited.IsOnSite() && !edited.IsComplete()) return;
  // Only what the pages hold is written: a change another thread made to
  // the record meanwhile (state, ids, flags) is kept.
  store->ModifyUgcInfo(archive_id_, [&edited](ugcInfo& stored) {
    stored.copyright = edited.copyright;
    stored.mission_id = edited.mission_id;
    stored.refer = edited.refer;
    stored.type_id = edited.type_id;
    stored.title = edited.title;
    stored.tag = edited.tag;
    stored.description = edited.description;
    stored.cover_path = edited.cover_path;
  });
  emit sigUpdateInfo();
}

void UiEditArchive::CloseTemplatePopup() {
  if (template_popup_ && template_popup_->isVisible()) {
    template_popup_->close();
    template_popup_ = nullptr;
  }
}

void UiEditArchive::CloseAll() {
  closed_ = true;
  CloseTemplatePopup();
  base_page_->ClosePartionPopup();
  if (mask_) mask_->close();
  close();
  EditorOpenFlag = false;
}

void UiEditArchive::sltClose() {
  if (closed_) return;
  // A stored archive keeps what was typed. One on the site is only changed
  // by a submitted edit: closing leaves it shown as the site has it.
  if (archive_id_ != -1) CollectInfo(true);
  const qint64 id = archive_id_;
  CloseAll();
  // The main window checks a stored archive again on every close.
  if (id != -1) emit sigSubmit(id);
}

void UiEditArchive::CloseForLeaving() {
  if (closed_) return;
  if (archive_id_ != -1 && !HeldArchives::Contains(archive_id_)) CollectInfo(true);
  CloseAll();
}

void UiEditArchive::sltToBaseInfo() {
  CloseTemplatePopup();
  if (!base_enabled_) base_page_->SetEnabled(false);
  SetLook(1, Look::kCurrent);
  SetLook(2, step2_reached_ ? Look::kReached : Look::kUnreached);
  SetLook(3, step3_reached_ ? Look::kReached : Look::kUnreached);
  page_stack_->setCurrentWidget(base_page_);
}

void UiEditArchive::sltToDetailInfo() {
  CloseTemplatePopup();
  SetLook(1, Look::kReached);
  SetLook(2, Look::kCurrent);
  SetLook(3, step3_reached_ ? Look::kReached : Look::kUnreached);
  page_stack_->setCurrentWidget(detail_page_);
  step2_reached_ = true;
}

void UiEditArchive::sltToCoverInfo() {
  CloseTemplatePopup();
  SetLook(1, Look::kReached);
  SetLook(2, Look::kReached);
  SetLook(3, Look::kCurrent);
  page_stack_->setCurrentWidget(cover_page_);
  step3_reached_ = true;
}

bool UiEditArchive::CurrentPagePasses() {
  auto* page = dynamic_cast<UiEditInfoDelegate*>(page_stack_->currentWidget());
  return !page || page->CheckInfo();
}

void UiEditArchive::sltToDetail() {
  CloseTemplatePopup();
  if (!step2_reached_) return;
  if (CurrentPagePasses()) sltToDetailInfo();
}

void UiEditArchive::sltToCover() {
  CloseTemplatePopup();
  if (!step3_reached_) return;
  if (!detail_page_->CheckInfo()) {
    sltToDetail();
    return;
  }
  if (CurrentPagePasses()) sltToCoverInfo();
}

void UiEditArchive::sltSubmit() {
  if (closed_) return;
  // An archive on the site whose local copy has a request on its way: the
  // editor stays open with what was typed until the answer.
  if (archive_id_ == -1 && HeldArchiveNotice::RefusedSiteArchive(this, archive_.aid)) return;
  CollectInfo(false);
  CloseTemplatePopup();
  if (archive_id_ == -1) {
    const ugcInfo copy = archive_;
    CloseAll();
    emit sigSubmit(copy);
    return;
  }
  ArchiveStore* store = ArchiveStore::GetInstance();
  store->SetConformAutoSubmit(archive_id_);
  if (store->GetUgcInfo(archive_id_).IsComplete()) {
    const qint64 id = archive_id_;
    CloseAll();
    emit sigSubmit(id);
    return;
  }
  auto* dialog = new UiConfirmDialog(this);
  dialog->SetText(tr("the archive info is not complete"));
  dialog->ShowDialog();
  // The first step whose check fails shows its errors.
  if (base_enabled_ && !base_page_->CheckInfo()) {
    sltToBaseInfo();
  } else if (!detail_page_->CheckInfo()) {
    sltToDetailInfo();
  }
}

void UiEditArchive::sltUnAbleBase() {
  base_enabled_ = false;
  template_button_->setEnabled(false);
  sltToDetailInfo();
}

void UiEditArchive::sltChangeSize(bool tall) {
  // A tag box grown for its chip rows makes the whole editor taller.
  const int extra = detail_page_->ExtraHeight();
  setFixedSize(kWidth, (tall ? kTallHeight : kHeight) + extra);
  page_area_->setFixedHeight(kPageAreaHeight + extra);
}

void UiEditArchive::sltShowTemplateDialog() {
  if (!template_popup_) {
    template_popup_ = new UiTemplateDialog(this);
    connect(template_popup_, &UiTemplateDialog::sigTemplateSelected, this,
            &UiEditArchive::sltGetTemplate);
    template_popup_->setWindowModality(Qt::NonModal);
    template_popup_->show();
    template_popup_->move(anchor_x_ + 550 - template_popup_->width() / 2, anchor_y_ + 91);
  } else if (template_popup_->isVisible()) {
    template_popup_->close();
    template_popup_ = nullptr;
  }
}

void UiEditArchive::sltCloseTempletDialog() { CloseTemplatePopup(); }

void UiEditArchive::sltGetTemplate(int tid) {
  const templateInfo chosen = ArchiveStore::GetInstance()->GetTemplate(tid);
  ugcInfo record;
  record.title = chosen.title;
  record.tag = chosen.tags;
  record.description = chosen.description;
  record.copyright = chosen.arctype;
  record.type_id = chosen.type_id;
  LoadArchiveInfo(record);
  sltToBaseInfo();
  CloseTemplatePopup();
}

void UiEditArchive::paintEvent(QPaintEvent* event) { PaintEditorFrame(this); }

void UiEditArchive::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && template_popup_ && template_popup_->isVisible() &&
      !template_popup_->geometry().contains(event->globalPos())) {
    CloseTemplatePopup();
  }
  QWidget::mousePressEvent(event);
}
