#include "widgets/MaskedDialog.h"

#include <QPainter>

#include "widgets/RoundedShapes.h"
#include "widgets/TranslucencyFallback.h"

MaskedDialog::MaskedDialog(QWidget* parent) : QWidget(parent) {
  // No auto-filled background: Qt would paint the opaque window colour under
  // the pane and hide the main window instead of darkening it.
  setAutoFillBackground(false);
  setFixedSize(1020, 701);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);  // closing the pane never ends the client
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_TranslucentBackground);
  if (parent) move(parent->x() + 5, parent->y());
}

MaskedDialog::~MaskedDialog() = default;

void MaskedDialog::setVisible(bool visible) {
  if (visible && !TranslucencyFallback::CompositingActive()) return;
  QWidget::setVisible(visible);
}

void MaskedDialog::paintEvent(QPaintEvent* event) {
  const QPainterPath path = RoundRectPath(QRectF(0, 0, width(), height()), 2, 2);
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(path, QColor(0, 0, 0, 40));
  painter.drawPath(path);
}
