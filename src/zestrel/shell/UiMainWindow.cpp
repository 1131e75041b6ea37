#include "shell/UiMainWindow.h"

#include <QByteArray>

#include "foundation/ClientInfo.h"

UiMainWindow::UiMainWindow(QWidget* parent) : QWidget(parent) {
  setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
  resize(980, 640);
}

UiMainWindow::~UiMainWindow() = default;

bool UiMainWindow::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                       LRESULT* result) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (data && data->lpData) {
      QByteArray text(static_cast<const char*>(data->lpData));  // up to the zero byte
      if (text == kShowMainWindowRequest) {
        sltShowMain();
        *result = 1;
        return true;
      }
    }
  }
  return false;
}

void UiMainWindow::sltShowMain() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}
