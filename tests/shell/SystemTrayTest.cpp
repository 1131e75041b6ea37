// The notification-area icon's menu: order, texts and the signal of each item.
#include <QAction>
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include "widgets/UiMenu.h"
#include "shell/UiSystemTray.h"

namespace {

// The count is asserted rather than expected, so the test stops before actions[5] is read when the
// menu has fewer than six entries.
TEST(SystemTrayTest, MenuItemsInOrderEachSendItsSignal) {
  UiSystemTray tray;
  const QList<QAction*> actions = tray.Menu()->actions();
  ASSERT_EQ(actions.size(), 6);
  EXPECT_EQ(actions[0], tray.OpenAction());
  EXPECT_EQ(actions[1], tray.StartAllAction());
  EXPECT_EQ(actions[2], tray.PauseAllAction());
  EXPECT_EQ(actions[3], tray.UpdateAction());
  EXPECT_TRUE(actions[4]->isSeparator());
  EXPECT_EQ(actions[5], tray.ExitAction());
  // contextMenu() is QSystemTrayIcon's own accessor, so this equality shows the menu is the one
  // installed on the icon and not only built.
  EXPECT_EQ(tray.contextMenu(), tray.Menu());
  EXPECT_EQ(tray.OpenAction()->text(), QStringLiteral("open MainWindow"));

  // Each case pairs an action with a pointer to the signal it should emit, so one loop covers all
  // five items.
  struct Case {
    QAction* action;
    void (UiSystemTray::*signal)();
  } const cases[] = {
      {tray.OpenAction(), &UiSystemTray::sigOpenMain},
      {tray.StartAllAction(), &UiSystemTray::sigStartAll},
      {tray.PauseAllAction(), &UiSystemTray::sigPauseAll},
      {tray.UpdateAction(), &UiSystemTray::sigUpdate},
      {tray.ExitAction(), &UiSystemTray::sigExit},
  };
  for (const Case& c : cases) {
    // Both recorders are made inside the loop, so each count starts at zero for the action being
    // triggered.
    SignalRecorder wanted(&tray, c.signal);
    SignalRecorder exit(&tray, &UiSystemTray::sigExit);
    c.action->trigger();
    EXPECT_EQ(wanted.count(), 1) << c.action->text().toStdString();
    // In the exit case both recorders watch the same signal, so the check that exit stayed silent
    // is skipped there.
    if (c.signal != &UiSystemTray::sigExit) { EXPECT_EQ(exit.count(), 0); }
  }
}

TEST(SystemTrayTest, AvailabilityHasATestAnswer) {
  UiSystemTray::SetAvailableForTesting([] { return true; });
  EXPECT_TRUE(UiSystemTray::IsAvailable());
  // Passing nullptr clears the override, after which IsAvailable gives Qt's own answer; it also
  // keeps the override from reaching later tests.
  UiSystemTray::SetAvailableForTesting(nullptr);
  EXPECT_EQ(UiSystemTray::IsAvailable(), QSystemTrayIcon::isSystemTrayAvailable());
}

}  // namespace
