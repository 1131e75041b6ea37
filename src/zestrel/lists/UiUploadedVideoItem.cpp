/*
 * Builds one fixed 795×46 part row with a "P<index>" badge, the part's title shortened to 340 px
 * and a progress bar, and keeps a copy of the part record. SetVideoInfo feeds SetIndex and
 * SetTitle, which update the kept record or full title as well as the labels, so the getters and
 * what is shown agree. Hover state drives the painted background through PaintPartRow, and
 * SetHighlighted pins that state while the row's menu is open.
 */
#include "lists/UiUploadedVideoItem.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include "lists/PartRowPaint.h"
#include "widgets/ElideText.h"

UiUploadedVideoItem::UiUploadedVideoItem(QWidget* parent) : QWidget(parent) {
  setFixedSize(795, 46);
  setAcceptDrops(false);
  // Closing the row also deletes it.
  setAttribute(Qt::WA_DeleteOnClose);

  index_label_ = new QLabel(this);
  index_label_->setGeometry(5, 10, 28, 28);
  index_label_->setAlignment(Qt::AlignCenter);
  index_label_->setStyleSheet(QStringLiteral(
      "QLabel{border:none;background-image:url(:/ID_ICON_P) center no-repeat;color:#f25d8e;"
      "font-size:12px;}"));

  title_label_ = new QLabel(this);
  title_label_->move(43, 16);
  title_label_->setFixedHeight(16);
  // Wide enough for the title shortened to 340 px.
  title_label_->setMaximumWidth(340);
  title_label_->setTextFormat(Qt::PlainText);
  title_label_->setStyleSheet(QStringLiteral("QLabel{border:none;color:#222222;font-size:12px;}"));

  progress_ = new QProgressBar(this);
  progress_->setGeometry(407, 22, 108, 4);
  progress_->setTextVisible(false);
  progress_->setValue(0);
  progress_->setStyleSheet(QStringLiteral(
      "QProgressBar{border:1px;border-radius:2px;background-color:#ffdce8;}"
      "QProgressBar::chunk{border:1px;border-radius:2px;background:#ff709f;}"));
}

UiUploadedVideoItem::~UiUploadedVideoItem() = default;

void UiUploadedVideoItem::SetVideoInfo(const videoInfo& part) {
  part_ = part;
  // The id stays -1 until a part has been set.
  video_id_ = part.upload.id;
  SetIndex(part.index_order);
  SetTitle(QString::fromStdString(part.eptitle));
}

void UiUploadedVideoItem::SetIndex(int index) {
  // Written into the kept part so that Index() and Part() match the badge after a reorder.
  part_.index_order = index;
  index_label_->setText(QStringLiteral("P%1").arg(index));
}

void UiUploadedVideoItem::SetTitle(const QString& title) {
  full_title_ = title;
  // Measured in the label's own 12 px font (a fresh row is not polished yet).
  title_label_->setText(ElideText(title_label_, title, 340, Qt::ElideRight));
  title_label_->adjustSize();
}

void UiUploadedVideoItem::sltSetTitle(QString title) { SetTitle(title); }

void UiUploadedVideoItem::SetHighlighted(bool on) {
  hovered_ = on;
  // Both flags move together: while menu_open_ is set, leaveEvent keeps the hover, so the row
  // stays lit when the pointer moves onto the menu. SetHighlighted(false) clears both.
  menu_open_ = on;
  update();
}

void UiUploadedVideoItem::enterEvent(QEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void UiUploadedVideoItem::leaveEvent(QEvent* event) {
  // Only a row without an open menu loses its hover on leave.
  if (!menu_open_) {
    hovered_ = false;
    update();
  }
  QWidget::leaveEvent(event);
}

// All of the row's background drawing is in PaintPartRow, chosen by the hover flag.
void UiUploadedVideoItem::paintEvent(QPaintEvent*) { PaintPartRow(this, hovered_); }
