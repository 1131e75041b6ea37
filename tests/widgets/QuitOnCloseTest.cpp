// The client's pop-ups never end the application when they close, even while
// the main window is hidden in the notification area.
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "widgets/MaskedDialog.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiNoticeDialog.h"
#include "widgets/UiTransparentInformDialog.h"

namespace {

// Runs the application's event loop, closes the window that `make` returns
// (owner: a main window stand-in that is hidden, as in the notification
// area) from inside the loop, and reports whether Qt took that close for the
// last window of the application (which ends the event loop and the client).
bool ClosingEndsTheApplication(const std::function<QWidget*(QWidget* owner)>& make) {
  QWidget owner;
  owner.setGeometry(100, 100, 1030, 706);
  owner.show();
  QWidget* window = make(&owner);
  window->show();
  owner.hide();
  QPointer<QWidget> alive(window);

  bool last_closed = false;
  const QMetaObject::Connection watch = QObject::connect(
      qApp, &QGuiApplication::lastWindowClosed, [&] { last_closed = true; });
  QTimer::singleShot(0, [&] {
    if (alive) alive->close();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  });
  QApplication::exec();
  QObject::disconnect(watch);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (alive) delete alive.data();
  return last_closed;
}

TEST(QuitOnCloseTest, PopUpsDoNotEndTheClient) {
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
  } const cases[] = {
      {"notice card", [](QWidget*) -> QWidget* { return new UiNoticeDialog(1); }},
      {"toast", [](QWidget* owner) -> QWidget* { return new UiTransparentInformDialog(owner); }},
      {"confirmation", [](QWidget* owner) -> QWidget* { return new UiConfirmDialog(owner); }},
      {"mask", [](QWidget* owner) -> QWidget* { return new MaskedDialog(owner); }},
  };
  for (const Case& c : cases) EXPECT_FALSE(ClosingEndsTheApplication(c.make)) << c.name;
}

}  // namespace
