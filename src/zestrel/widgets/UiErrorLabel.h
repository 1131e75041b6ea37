// The red error line with an icon shown next to an input field.
#pragma once

#include <QPushButton>

class UiErrorLabel : public QPushButton {
 public:
  explicit UiErrorLabel(QWidget* parent = nullptr);
  ~UiErrorLabel() override;

  // Leaves `padding` pixels free above the text; the label grows to match.
  void SetTopPadding(int padding);
};
