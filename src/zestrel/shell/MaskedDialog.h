// The translucent dark pane laid over the main window while a settings or
// editor window is open.
#pragma once

#include <QWidget>

class MaskedDialog : public QWidget {
 public:
  explicit MaskedDialog(QWidget* parent = nullptr);
  ~MaskedDialog() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
