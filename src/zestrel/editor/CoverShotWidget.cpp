/*
 * Dims the picture outside the crop frame. The widget covers its parent and owns a CutDialog
 * child, and it repaints whenever the frame reports a change, so the darkened area follows the
 * frame's geometry.
 */
#include "editor/CoverShotWidget.h"

#include <QPainter>
#include <QPainterPath>

#include "editor/CutDialog.h"

CoverShotWidget::CoverShotWidget(QWidget* parent) : QWidget(parent) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  cut_dialog_ = new CutDialog(this);
  cut_dialog_->show();
  cut_dialog_->setStyleSheet(QStringLiteral("background:transparent;"));
  if (parent) setGeometry(0, 0, parent->width(), parent->height());
  // The frame's signal is passed on unchanged, so listeners of this widget learn of each move,
  // resize and release.
  connect(cut_dialog_, &CutDialog::sigUpdateResult, this, &CoverShotWidget::sigUpdateResult);
  // The darkened outside follows the frame.
  connect(cut_dialog_, &CutDialog::sigUpdateResult, this, qOverload<>(&QWidget::update));
}

CoverShotWidget::~CoverShotWidget() = default;

QRect CoverShotWidget::GetCutRect() const { return cut_dialog_->GetCutRect(); }

void CoverShotWidget::SetImageRect(const QRect& image_rect) {
  cut_dialog_->SetImageRect(image_rect);
  update();
}

void CoverShotWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setOpacity(0.7);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath outside;
  outside.addRect(rect());
  QPainterPath frame;
  frame.addRect(cut_dialog_->geometry());
  // The frame is a child, so its geometry is already in this widget's coordinates; subtracting it
  // leaves a hole the frame shows through, and the rest is painted black at 70% opacity.
  painter.fillPath(outside.subtracted(frame), QBrush(Qt::black));
}
