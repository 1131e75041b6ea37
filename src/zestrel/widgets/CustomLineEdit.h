// A line edit that paints its own grey hint while it is empty and unfocused.
#pragma once

#include <QColor>
#include <QLineEdit>

#include "widgets/InputStyles.h"

class CustomLineEdit : public QLineEdit {
 public:
  explicit CustomLineEdit(QWidget* parent = nullptr);
  ~CustomLineEdit() override;

  void SetPlaceholder(const QString& text);
  void SetPlaceholderColor(const QColor& color);
  const QString& Placeholder() const { return hint_; }
  // The hint as it is drawn now: empty while hidden, elided to the space.
  QString VisibleHint() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect HintRect() const;

  QString hint_;
  QColor hint_color_ = input_styles::Hint();
};
