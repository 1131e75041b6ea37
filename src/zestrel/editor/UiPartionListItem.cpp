/*
 * A fixed 324×34 row holding a name label and a grey hint label. SetInfo fixes the name to its
 * natural width and fits the hint into the width that remains. A hover background is painted only
 * while hovered_ is set; enter and leave events flip that flag and schedule a repaint. A press
 * while only the left button is held emits itemSelected with the stored id.
 */
#include "editor/UiPartionListItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/ElideText.h"
#include "widgets/PlainToolTip.h"

namespace {
constexpr int kWidth = 324;
constexpr int kLeftMargin = 19;
constexpr int kSpacing = 8;
}  // namespace

UiPartionListItem::UiPartionListItem(QWidget* parent) : QWidget(parent) {
  // With a translucent background, the row stays see-through whenever paintEvent draws nothing.
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setFixedSize(kWidth, 34);
  setStyleSheet(QStringLiteral(
      "QToolTip{border:1px solid #ccd0d7;border-radius:2px;background:white;font-size:12px}"));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kLeftMargin, 0, 0, 0);
  layout->setSpacing(kSpacing);
  layout->setAlignment(Qt::AlignLeft);

  name_label_ = new QLabel(this);
  name_label_->setTextFormat(Qt::PlainText);
  name_label_->setStyleSheet(QStringLiteral(
      "QLabel{border:none;font-size:12px;background:transparent;color:#222222;}"));
  hint_label_ = new QLabel(this);
  hint_label_->setTextFormat(Qt::PlainText);
  hint_label_->setStyleSheet(QStringLiteral(
      "QLabel{border:none;font-size:12px;background:transparent;color:#99a2aa;}"));
  layout->addWidget(name_label_);
  layout->addWidget(hint_label_);
}

UiPartionListItem::~UiPartionListItem() = default;

void UiPartionListItem::SetInfo(int id, const QString& name, const QString& description,
                                bool selected) {
  id_ = id;
  if (selected) {
    name_label_->setStyleSheet(QStringLiteral(
        "QLabel{border:none;font-size:12px;background:transparent;color:#f25d8e;}"));
  }
  name_label_->setText(name);
  name_label_->adjustSize();
  // Fixing the width stops the layout from resizing the name, so the room worked out below is the
  // room the hint really gets.
  name_label_->setFixedWidth(name_label_->width());

  QString hint;
  if (description.isEmpty()) {
    // With no description, the hint is "-", the name and the translated "related"; this text is
    // not elided.
    hint = QStringLiteral("-") + name + tr("related");
  } else {
    // Cut to the room the item leaves beside the name, so the hint never
    // runs out of the item.
    const int room = kWidth - kLeftMargin - kSpacing - name_label_->width();
    hint = ElideText(hint_label_, description, room, Qt::ElideRight);
  }
  hint_label_->setText(hint);
  // The tool tip always carries the whole description, even when the visible hint is cut.
  hint_label_->setToolTip(PlainToolTip(description));
}

void UiPartionListItem::mousePressEvent(QMouseEvent* event) {
  // buttons() is the set held at the press, so a left press made while another button is down
  // selects nothing.
  if (event->buttons() == Qt::LeftButton) emit itemSelected(id_);
}

void UiPartionListItem::enterEvent(QEvent* event) {
  hovered_ = true;
  update();
}

void UiPartionListItem::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
}

void UiPartionListItem::paintEvent(QPaintEvent* event) {
  // When the row is not hovered it paints nothing, and the translucent background shows through.
  if (!hovered_) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xe5, 0xe9, 0xef));
}
