/*
 * Holds the frame state the counted inputs share: the constructor starts with the idle colour, and
 * paintEvent draws the frame in the current colour and border width before normal painting.
 */
#include "widgets/UiCountedInput.h"

#include "widgets/InputStyles.h"
#include "widgets/RoundedShapes.h"

UiCountedInput::UiCountedInput(QWidget* parent)
    : QWidget(parent), frame_color_(input_styles::IdleFrame()) {}

UiCountedInput::~UiCountedInput() = default;

bool UiCountedInput::ShowFocusChange(QEvent::Type type) {
  // While in error, focus changes leave the error colour in place and send no sigEditEvent.
  if (error_) return false;
  frame_color_ = type == QEvent::FocusIn ? input_styles::ActiveFrame() : input_styles::IdleFrame();
  repaint();
  emit sigEditEvent(type);
  return true;
}

void UiCountedInput::paintEvent(QPaintEvent* event) {
  PaintInputFrame(this, frame_color_, border_);
  QWidget::paintEvent(event);
}
