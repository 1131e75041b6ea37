/*
 * Keeps a hint text and colour, and paints the hint on top after the base line edit has drawn,
 * only while VisibleHint is non-empty.
 */
#include "widgets/CustomLineEdit.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

CustomLineEdit::CustomLineEdit(QWidget* parent) : QLineEdit(parent) {}

CustomLineEdit::~CustomLineEdit() = default;

void CustomLineEdit::SetPlaceholder(const QString& text) {
  hint_ = text;
  update();
}

void CustomLineEdit::SetPlaceholderColor(const QColor& color) {
  hint_color_ = color;
  update();
}

QRect CustomLineEdit::HintRect() const {
  // A font whose glyphs reach left of their origin gets that much extra indent, plus 10 px: a
  // minimum left bearing of -2 starts the hint at x=12.
  const int bearing = std::max(0, -fontMetrics().minLeftBearing());
  QRect rect = this->rect();
  rect.setLeft(rect.left() + bearing + 10);
  return rect;
}

QString CustomLineEdit::VisibleHint() const {
  if (hasFocus() || !text().isEmpty() || hint_.isEmpty()) return QString();
  return fontMetrics().elidedText(hint_, Qt::ElideRight, HintRect().width());
}

void CustomLineEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  const QString hint = VisibleHint();
  if (hint.isEmpty()) return;
  QPainter painter(this);
  painter.setPen(hint_color_);
  painter.drawText(HintRect(), Qt::AlignVCenter, hint);
}
