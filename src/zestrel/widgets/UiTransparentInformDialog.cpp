/*
 * Builds a frameless translucent toast: one centred white label inside 30 by 15 pixel margins over
 * a dark rounded backdrop painted at 80% opacity. Show makes one on the heap and sets its text and
 * width. It then calls Popup, which arms the close timer and centres the toast over its parent's
 * window. Since the widget deletes itself on close, a pointer to it is not usable once the delay
 * has passed.
 */
#include "widgets/UiTransparentInformDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "widgets/RoundedShapes.h"
#include "widgets/WindowPlacement.h"

namespace {
// Read at each Popup, so a change affects only toasts popped up afterwards.
int g_close_delay_ms = UiTransparentInformDialog::kCloseDelayMs;
}  // namespace

UiTransparentInformDialog::UiTransparentInformDialog(QWidget* parent) : QWidget(parent) {
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);  // closing the toast never ends the client
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(30, 15, 30, 15);
  label_ = new QLabel(this);
  label_->setAlignment(Qt::AlignCenter);
  label_->setStyleSheet(QStringLiteral("QLabel{font:14px;color:#ffffff;background:transparent}"));
  layout->addWidget(label_);
  // 50 = 15 + 20 + 15, leaving 20 pixels for the label line.
  setFixedHeight(50);
}

UiTransparentInformDialog::~UiTransparentInformDialog() = default;

void UiTransparentInformDialog::SetText(const QString& text) {
  label_->setText(text);
  label_->adjustSize();
}

void UiTransparentInformDialog::Show(QWidget* parent, const QString& text, int width) {
  auto* toast = new UiTransparentInformDialog(parent);
  toast->SetText(text);
  toast->setFixedWidth(width);
  toast->Popup();
}

void UiTransparentInformDialog::Popup() {
  // Bound to this: if the toast is closed and deleted earlier, the pending call is dropped.
  QTimer::singleShot(g_close_delay_ms, this, &QWidget::close);
  if (parentWidget()) CentreOverOwner(this, parentWidget());
  show();
}

void UiTransparentInformDialog::SetCloseDelayForTesting(int ms) {
  g_close_delay_ms = ms < 0 ? kCloseDelayMs : ms;
}

void UiTransparentInformDialog::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setOpacity(0.8);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(QBrush(Qt::black));
  painter.drawPath(RoundRectPath(QRectF(rect()), 10, 10));
}
