// A list view that casts no shadow: its own drop-shadow effect has neither
// blur nor offset, and a pop-up window that holds it (a combo box's list,
// after QComboBox::setView) gets no drop shadow from the window system.
#pragma once

#include <QListView>

class UiNoShadowView : public QListView {
  Q_OBJECT
 public:
  explicit UiNoShadowView(QWidget* parent = nullptr);
  ~UiNoShadowView() override;

 protected:
  bool event(QEvent* event) override;

 private:
  // Asks the window system for no shadow on the pop-up the view sits in.
  void TakeShadowOffPopup();
};
