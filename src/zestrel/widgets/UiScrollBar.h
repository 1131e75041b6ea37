// The client's slim vertical scroll bar: 8 pixels wide, a grey rounded
// handle 20 to 180 pixels long that lightens under the mouse, and no arrow
// buttons. Its look is fixed; put it into a scroll area with
// setVerticalScrollBar.
#pragma once

#include <QScrollBar>

class UiScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit UiScrollBar(QWidget* parent = nullptr);
  ~UiScrollBar() override;
};
