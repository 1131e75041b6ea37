/*
 * Builds and drives one archive row. The constructor places fixed-position labels and buttons and
 * wires them to the row's slots. SetArchiveInfo fills them from a ugcInfo, and the file list
 * reports added or removed files, which resize the row through FitHeight and are passed on as
 * signals. Editing and deleting both check HeldArchiveNotice::Refused first. Deleting asks for
 * confirmation and only emits sigDelWidget, leaving the removal to the receiver. A drag carrying
 * an address list tints the border, and a drop hands the first address's local path to the file
 * list.
 */
#include "lists/UiUploadingVideoWidget.h"

#include <QBitmap>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "foundation/ArchiveStore.h"
#include "editor/UiEditArchive.h"
#include "foundation/EditorOpenFlag.h"
#include "widgets/HeldArchiveNotice.h"
#include "foundation/SitePicture.h"
#include "server/endpoints/PictureFileName.h"
#include "widgets/ButtonText.h"
#include "widgets/CheckedConnect.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UploadDrop.h"
#include "widgets/ElideText.h"
#include "widgets/UiConfirmDialog.h"

namespace {
// The resting border; dragEnterEvent switches to kPinkBorder, and a leave or a drop switches back.
const QColor kGreyBorder(221, 223, 228);
const QColor kPinkBorder(255, 112, 159);
// Y of the file list, below the edit button, which ends at 86 + 28 = 114.
const int kListTop = 128;

const char kCaptionStyle[] = "QLabel{border:none;color:#99a2aa;font-size:12px}";
const char kPlainValueStyle[] =
    "QPushButton{border:none;background:transparent;color:#99a2aa;font-size:12px;}";
const char kLinkValueStyle[] =
    "QPushButton{border:none;background:transparent;color:#f25f8e;font-size:12px;}"
    "QPushButton:hover{border:none;background:transparent;color:#ff85ad;font-size:12px;}";
// Set in the constructor and whenever sltShowScrollWidget expands the row; kCollapsedStyle is set
// when it collapses.
const char kExpandedStyle[] =
    "QPushButton{border:none;background-image:url(:/ID_ICON_SHOUQI_NORMAL);"
    "background-repeat:no-repeat;}"
    "QPushButton:hover{border:none;background-image:url(:/ID_ICON_SHOUQI_NORMAL);"
    "background-repeat:no-repeat;}";
const char kCollapsedStyle[] =
    "QPushButton{border:none;background-image:url(:/ID_ICON_ZHANKAI_HOVER);"
    "background-repeat:no-repeat;}"
    "QPushButton:hover{border:none;background-image:url(:/ID_ICON_ZHANKAI_HOVER);"
    "background-repeat:no-repeat;}";

QLabel* Caption(const QString& text, QWidget* parent, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QLatin1String(kCaptionStyle));
  // Polishing applies the style sheet's 12px font first, so the width measured below is for that
  // font and not the default one.
  label->ensurePolished();
  label->move(x, y);
  // Sized to the text exactly, so a value placed at x() + width() follows it with no gap.
  label->setFixedSize(QFontMetrics(label->font()).horizontalAdvance(text), 12);
  return label;
}

int TextWidth(QWidget* widget, const QString& text) {
  widget->ensurePolished();
  // One pixel more than the text's advance so the last glyph is not clipped; for example, an
  // advance of 40 gives 41.
  return QFontMetrics(widget->font()).horizontalAdvance(text) + 1;
}
}  // namespace

UiUploadingVideoWidget::UiUploadingVideoWidget(QWidget* parent)
    : QWidget(parent), border_color_(kGreyBorder) {
  // Closing the row also deletes it.
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  resize(kWidth, kFreshHeight);

  cover_label_ = new QLabel(this);
  cover_label_->setGeometry(15, 15, 161, 100);
  cover_label_->setStyleSheet(
      QStringLiteral("QLabel{border:none;border-radius:5px;background:#ffffff;}"));
  // Placeholder picture stretched to 161x100 until SetArchiveInfo finds a cover file.
  cover_label_->setPixmap(QPixmap(QStringLiteral(":/ID_COVER")).scaled(cover_label_->size()));

  title_label_ = new QLabel(this);
  title_label_->setTextFormat(Qt::PlainText);
  title_label_->move(186, 13);
  title_label_->setFixedSize(580, 18);
  title_label_->setStyleSheet(QStringLiteral("QLabel{color:#222222;font-size:14px}"));

  delete_button_ = new QPushButton(this);
  delete_button_->setGeometry(782, 14, 14, 16);
  delete_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_ICON_DELETE);"
      "background-repeat:no-repeat;}"
      "QPushButton:hover{border:none;background-image:url(:/ID_ICON_DELETE_HOVER);"
      "background-repeat:no-repeat;}"));

  partition_caption_ = Caption(tr("partion's label"), this, 186, 39);
  partition_value_ = new QPushButton(this);
  // Starts right where the caption ends; LayoutInfoLine then positions the separator and tags from
  // this value's width.
  partition_value_->move(partition_caption_->x() + partition_caption_->width(), 39);
  separator_ = new QLabel(this);
  separator_->setStyleSheet(
      QStringLiteral("QLabel{border:none;border-left:1px solid #dddfe4;min-height:26px;}"));
  separator_->setFixedSize(1, 26);
  tags_caption_ = Caption(tr("label's label"), this, 0, 39);
  tags_value_ = new QPushButton(this);
  // The row starts with nothing filled in, so both values begin as links that open the editor.
  SetValue(partition_value_, tr("has not write"));
  SetValue(tags_value_, tr("has not write"));
  LayoutInfoLine();

  QLabel* complete_caption = Caption(tr("the complete info"), this, 186, 62);
  completeness_label_ = new QLabel(QStringLiteral("0%"), this);
  completeness_label_->setStyleSheet(QLatin1String(kCaptionStyle));
  completeness_label_->move(complete_caption->x() + complete_caption->width(), 62);
  completeness_label_->setFixedSize(50, 12);

  edit_button_ = new QPushButton(tr("edit and upload"), this);
  edit_button_->setGeometry(186, 86, 106, 28);
  edit_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:1px;background:#ff709f;border-radius:4px;color:#ffffff;font-size:12px}"
      "QPushButton:hover{border:1px;background:#ff85ad;border-radius:4px;color:#ffffff;"
      "font-size:12px}"));

  file_list_ = new UiUploadVideoScrollWidget(this);
  // Shown at first because expanded_ starts true; kFreshHeight leaves room for its first entry.
  file_list_->move(5, kListTop);

  count_label_ = new QLabel(this);
  count_label_->setGeometry(465, 103, 300, 14);
  count_label_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  count_label_->setStyleSheet(QLatin1String(kCaptionStyle));
  // Only visible while collapsed, when it takes the list's place.
  count_label_->hide();

  expand_button_ = new QPushButton(this);
  expand_button_->setGeometry(785, 101, 12, 13);
  // Matches the initial expanded_ = true.
  expand_button_->setStyleSheet(QLatin1String(kExpandedStyle));

  connect(delete_button_, &QPushButton::clicked, this, &UiUploadingVideoWidget::sltDeleteArchive);
  connect(edit_button_, &QPushButton::clicked, this, &UiUploadingVideoWidget::sltEditItem);
  connect(expand_button_, &QPushButton::clicked, this,
          &UiUploadingVideoWidget::sltShowScrollWidget);
  connect(file_list_, &UiUploadVideoScrollWidget::sigAddItem, this,
          &UiUploadingVideoWidget::sltAddItem);
  connect(file_list_, &UiUploadVideoScrollWidget::sigDelItem, this,
          &UiUploadingVideoWidget::sltDelItem);
  // Needs the row to already be inside the main window; without a parent no window request can
  // open this row's editor.
  if (parent) {
    ConnectChecked(parent->window(), SIGNAL(sigEditArchive(qint64)), this,
                   SLOT(sltEditArchive(qint64)));
  }
}

UiUploadingVideoWidget::~UiUploadingVideoWidget() = default;

int UiUploadingVideoWidget::Completeness(const ugcInfo& info) {
  int percent = 0;
  // Five fields at 15 each plus the cover at 25 make 100; for example, a title and a cover alone
  // give 40.
  if (!info.title.empty()) percent += 15;
  if (info.type_id != -1) percent += 15;
  if (!info.tag.empty()) percent += 15;
  if (!info.description.empty()) percent += 15;
  if (info.copyright == 1 || (info.copyright == 2 && !info.refer.empty())) percent += 15;
  // A chosen cover, or the cover an archive on the site already has (a part
  // being added to it); the site's "no cover" address is none.
  if (!info.cover_path.empty() || PictureFileName::NamesCover(info.cover_url)) percent += 25;
  return percent;
}

void UiUploadingVideoWidget::SetArchiveInfo(const ugcInfo& info) {
  file_list_->SetArchiveId(info.id);

  // An empty result leaves the current picture unchanged.
  const QString shown_cover = PictureFileName::ShownCover(info.cover_path, info.cover_url);
  if (!shown_cover.isEmpty()) {
    // The cover file may be one the site sent: decoded under its bounds,
    // straight to the label's size.
    const QPixmap cover = QPixmap::fromImage(
        SitePicture::FromFile(shown_cover, cover_label_->size(), Qt::IgnoreAspectRatio));
    if (!cover.isNull()) {
      // Rounds the corners with radius 5, matching the label's 5px border-radius; color0 pixels
      // are transparent and color1 pixels are kept.
      QBitmap mask(cover_label_->size());
      mask.fill(Qt::color0);
      QPainter painter(&mask);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::color1);
      painter.drawRoundedRect(mask.rect(), 5, 5);
      painter.end();
      QPixmap rounded = cover;
      rounded.setMask(mask);
      cover_label_->setPixmap(rounded);
    }
  }

  title_label_->ensurePolished();
  const QFont title_font = title_label_->font();
  // Elided to the label's fixed width of 580.
  title_label_->setText(
      ElideText(title_font, QString::fromStdString(info.title), 580, Qt::ElideRight));

  const std::string type_name = ArchiveStore::GetInstance()->GetTypeName(info.type_id);
  if (!type_name.empty()) {
    SetValue(partition_value_, QString::fromStdString(type_name));
  } else {
    // An unknown partition shows the editor link, the same as for an unset one.
    SetValue(partition_value_, QString());
  }

  if (!info.tag.empty()) {
    QStringList tags;
    for (const std::string& tag : info.tag) tags << QString::fromStdString(tag);
    // Measured with the title's font and limited to 420 px before ButtonText and sizing in
    // SetValue.
    SetValue(tags_value_,
             ElideText(title_font, tags.join(QString(QChar(0x3001))), 420, Qt::ElideRight));
  } else {
    SetValue(tags_value_, QString());
  }
  // Both value widths may have changed, so the separator and the tag fields move to follow.
  LayoutInfoLine();

  completeness_label_->setText(QStringLiteral("%1%").arg(Completeness(info)));
}

// An empty text shows "has not write" as a link that opens the editor.
void UiUploadingVideoWidget::SetValue(QPushButton* button, const QString& text) {
  // Drops the earlier link connection, so calling this repeatedly never opens the editor more than
  // once per click.
  disconnect(button, &QPushButton::clicked, nullptr, nullptr);
  const QString shown = text.isEmpty() ? tr("has not write") : text;
  if (!text.isEmpty()) {
    button->setText(ButtonText(text));
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(QLatin1String(kPlainValueStyle));
  } else {
    button->setText(tr("has not write"));
    button->setStyleSheet(QLatin1String(kLinkValueStyle));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, &UiUploadingVideoWidget::sltEditItem);
  }
  // Width comes from the text actually shown, which may be the placeholder.
  button->setFixedSize(TextWidth(button, shown), 12);
}

void UiUploadingVideoWidget::LayoutInfoLine() {
  // The separator is 26 px tall at y 32, so it spans the 12 px text line at y 39; the tag caption
  // sits 13 px to its right.
  separator_->move(partition_value_->x() + partition_value_->width() + 13, 32);
  tags_caption_->move(separator_->x() + 13, 39);
  tags_value_->move(tags_caption_->x() + tags_caption_->width(), 39);
}

void UiUploadingVideoWidget::AddVideoItem(const videoInfo& info) { file_list_->AddVideoItem(info); }

qint64 UiUploadingVideoWidget::GetArchiveId() const { return file_list_->GetArchiveId(); }

void UiUploadingVideoWidget::CollectVideoIds(std::vector<qint64>& ids) const {
  file_list_->CollectVideoIds(ids);
}

void UiUploadingVideoWidget::FitHeight() {
  // For example, a settled list height of 53 gives 139 + 53 = 192, which equals kFreshHeight.
  setFixedHeight(kCollapsedHeight + (expanded_ ? file_list_->SettledHeight() : 0));
  // Refreshes the count only when it is visible.
  if (!expanded_) ShowCount();
}

void UiUploadingVideoWidget::ShowCount() {
  count_label_->setText(QString::number(file_list_->GetItemCount()) + QString::fromUtf8("个视频"));
}

void UiUploadingVideoWidget::sltAddItem() {
  FitHeight();
  // The receiving page scrolls to the bottom when a row's file count changes; the argument says
  // whether the row grew.
  emit sigAddItem(true);
}

void UiUploadingVideoWidget::sltDelItem() {
  FitHeight();
  emit sigDelItem(false);
}

void UiUploadingVideoWidget::sltShowScrollWidget() {
  // The list is hidden instead of destroyed, so its entries survive collapsing.
  expanded_ = !expanded_;
  if (expanded_) {
    expand_button_->setStyleSheet(QLatin1String(kExpandedStyle));
    count_label_->hide();
    file_list_->show();
  } else {
    expand_button_->setStyleSheet(QLatin1String(kCollapsedStyle));
    count_label_->show();
    file_list_->hide();
  }
  FitHeight();
  emit sigShowScrollWidget(expanded_);
}

void UiUploadingVideoWidget::sltDeleteArchive() {
  if (HeldArchiveNotice::Refused(this, GetArchiveId())) return;
  auto* dialog = new UiConfirmDialog(this);
  dialog->SetText(tr("Are u sure to delete this archive?"));
  dialog->SetChoiceText(title_label_->text());
  dialog->SetButtonTexts(tr("ok"), tr("cancel"));
  connect(dialog, &UiConfirmDialog::sigOk, this, &UiUploadingVideoWidget::sltDelWidget);
  // Cancel only closes the dialog; since the row is its parent, the dialog lives as long as the
  // row.
  connect(dialog, &UiConfirmDialog::sigCancel, dialog, &QWidget::close);
  dialog->ShowDialog();
}

void UiUploadingVideoWidget::sltDelWidget() {
  // A request may have left while the question was open.
  if (HeldArchiveNotice::Refused(this, GetArchiveId())) return;
  // Only announces the request; deleting the widget is the receiver's job.
  emit sigDelWidget(GetArchiveId());
}

void UiUploadingVideoWidget::sltEditItem() {
  // Opens nothing while any editor is open (EditorOpenFlag) or while the archive is refused.
  if (EditorOpenFlag || HeldArchiveNotice::Refused(this, GetArchiveId())) return;
  auto* editor = new UiEditArchive(this);
  editor->LoadArchiveById(GetArchiveId());
  connect(editor, qOverload<>(&UiEditArchive::sigUpdateInfo), this,
          &UiUploadingVideoWidget::sltUpdateInfo);
  editor->ShowWithMask();
}

void UiUploadingVideoWidget::sltEditArchive(qint64 archive_id) {
  // The window's request reaches every row, and only the row with the matching id responds.
  if (archive_id == GetArchiveId() && !EditorOpenFlag) sltEditItem();
}

void UiUploadingVideoWidget::sltUpdateInfo() {
  SetArchiveInfo(ArchiveStore::GetInstance()->GetUgcInfo(GetArchiveId()));
}

void UiUploadingVideoWidget::SetBorder(const QColor& color) {
  border_color_ = color;
  update();
}

void UiUploadingVideoWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(border_color_, 1));
  painter.setBrush(Qt::white);
  // The half-pixel offset centres the 1 px pen on pixel rows, so the border stays sharp inside the
  // widget.
  painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 4, 4);
}

void UiUploadingVideoWidget::dragEnterEvent(QDragEnterEvent* event) {
  // An unaccepted drag gets no drop, and the border stays grey.
  if (!UploadDrop::Offers(event->mimeData())) return;
  SetBorder(kPinkBorder);
  event->acceptProposedAction();
}

void UiUploadingVideoWidget::dragLeaveEvent(QDragLeaveEvent* event) {
  QWidget::dragLeaveEvent(event);
  SetBorder(kGreyBorder);
}

void UiUploadingVideoWidget::dropEvent(QDropEvent* event) {
  // The drag is over either way: no leave event follows a drop.
  SetBorder(kGreyBorder);
  QString path;
  // The path may be empty when the first address is not a local file.
  if (UploadDrop::FirstLocalFile(event->mimeData(), &path)) file_list_->AddDroppedFile(path);
}
