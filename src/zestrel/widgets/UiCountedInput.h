// What the two counted inputs (UiExtendLineEdit, UiExtendTextEdit) share: the
// rounded frame whose colour shows focus and errors, the error flag, and the
// signals through which they report to the page that holds them.
#pragma once

#include <QColor>
#include <QEvent>
#include <QWidget>

class UiCountedInput : public QWidget {
  Q_OBJECT
 public:
  ~UiCountedInput() override;

  QColor FrameColor() const { return frame_color_; }
  bool HasError() const { return error_; }

 signals:
  void sigEditEvent(QEvent::Type type);
  void sigTextChanged();
  void sigGetError(int code);

 protected:
  explicit UiCountedInput(QWidget* parent);

  // Focus entering or leaving the inner edit: unless in error, the frame
  // turns grey (in) or light (out), repaints and sigEditEvent reports it.
  // Returns whether it did.
  bool ShowFocusChange(QEvent::Type type);
  void paintEvent(QPaintEvent* event) override;

  QColor frame_color_;
  int border_ = 1;
  bool error_ = false;
};
