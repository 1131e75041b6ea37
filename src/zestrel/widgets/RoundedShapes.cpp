/*
 * Builds rounded-rectangle paths with radii relative to size, and paints a white shadowed body and
 * an input outline with them.
 */
#include "widgets/RoundedShapes.h"

#include <QPainter>
#include <QWidget>

QPainterPath RoundRectPath(const QRectF& rect, int x_roundness, int y_roundness) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addRoundedRect(rect, x_roundness, y_roundness, Qt::RelativeSize);
  return path;
}

QPainterPath RoundRectPath(const QRectF& rect, int roundness) {
  int x_roundness = roundness;
  int y_roundness = roundness;
  if (rect.width() > rect.height()) {
    // For a 200x100 rectangle and roundness 5, x becomes 5*100/200 = 2 and y stays 5, giving radii
    // of 2 px and 2.5 px; truncation can reach 0 on very long shapes.
    x_roundness = static_cast<int>(roundness * rect.height() / rect.width());
  } else {
    y_roundness = static_cast<int>(roundness * rect.width() / rect.height());
  }
  return RoundRectPath(rect, x_roundness, y_roundness);
}

void PaintShadowedFrame(QWidget* widget, const QRect& body, const QColor& border,
                        std::initializer_list<int> shadow_alphas) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(RoundRectPath(body, 5), QBrush(Qt::white));

  painter.setBrush(Qt::NoBrush);
  painter.setPen(border);
  painter.drawPath(RoundRectPath(body, 5));
  int i = 1;
  for (int alpha : shadow_alphas) {
    painter.setPen(QColor(0, 0, 0, alpha));
    // Ring i is the body grown i px on every side, so n alphas cover the n px around it.
    painter.drawPath(RoundRectPath(body.adjusted(-i, -i, i, i), 5));
    ++i;
  }
}

void PaintInputFrame(QWidget* widget, const QColor& color, int border) {
  QPainter painter(widget);
  QPen pen(color);
  pen.setWidth(border);
  painter.setPen(pen);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // For border 1 the line runs from 0.5 to width-0.5, centred on the outermost pixels.
  painter.drawRoundedRect(QRectF(0.5, 0.5, widget->width() - border, widget->height() - border), 5, 5);
}
