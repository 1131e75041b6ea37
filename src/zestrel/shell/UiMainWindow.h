// The client's main window.
#pragma once

#include <QWidget>

#include "platform/MessageReceiver.h"

class UiMainWindow : public QWidget, public MessageReceiver {
  Q_OBJECT
 public:
  explicit UiMainWindow(QWidget* parent = nullptr);
  ~UiMainWindow() override;

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 public slots:
  void sltShowMain();
};
