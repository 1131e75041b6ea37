// The translucent dark pane laid over the main window while a settings or
// editor window is open.
#pragma once

#include <QWidget>

class MaskedDialog : public QWidget {
 public:
  explicit MaskedDialog(QWidget* parent = nullptr);
  ~MaskedDialog() override;

  // Without a compositor the pane would black the window out instead of
  // dimming it: there it is never shown (see TranslucencyFallback.h).
  void setVisible(bool visible) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
