// The pop-up menu: offset on showing, and a modal run that tests answer.
#include <QAction>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "widgets/FileChooser.h"
#include "widgets/UiMenu.h"

namespace {

// SetExecHandlerForTesting takes the place of the modal run: Exec passes its position to the
// handler and returns the action the handler returns.
TEST(MenuTest, ModalRunIsAnsweredByTheTestHandler) {
  UiMenu menu;
  QAction* edit = menu.addAction(QStringLiteral("edit"));
  menu.addAction(QStringLiteral("delete"));
  int triggered = 0;
  QObject::connect(edit, &QAction::triggered, [&] { ++triggered; });
  QPoint asked;
  UiMenu::SetExecHandlerForTesting([&](UiMenu* shown, const QPoint& pos) {
    asked = pos;
    QAction* choice = shown->actions().first();
    choice->trigger();
    return choice;
  });
  EXPECT_EQ(menu.Exec(QPoint(40, 60)), edit);
  // The handler is replaced by one that captures nothing, so no later call reaches a lambda
  // holding references to this test's locals.
  UiMenu::SetExecHandlerForTesting([](UiMenu*, const QPoint&) { return nullptr; });
  EXPECT_EQ(asked, QPoint(40, 60));
  EXPECT_EQ(triggered, 1);
}

TEST(MenuTest, ShowingMovesByTheOffset) {
  UiMenu menu(QStringLiteral("title"));
  EXPECT_EQ(menu.objectName(), QStringLiteral("UiCustomMenu"));
  EXPECT_TRUE(menu.windowFlags() & Qt::FramelessWindowHint);
  menu.addAction(QStringLiteral("logout"));
  // An offset of (-5, 10) moves a menu popped up at (100, 100) to (95, 110).
  menu.SetOffset(-5, 10);
  menu.popup(QPoint(100, 100));
  EXPECT_EQ(menu.pos(), QPoint(95, 110));
  menu.hide();

  // The submenu's action is appended as the parent menu's last action.
  UiMenu* sub = menu.AddSubMenu(QStringLiteral("more"));
  EXPECT_EQ(menu.actions().last(), sub->menuAction());
}

TEST(FileChooserTest, TestHandlerAnswersInPlaceOfTheDialog) {
  QString caption;
  // The handler stands in for the file dialog: it records the caption and answers with a path only
  // when the filter lists *.mp4.
  FileChooser::SetHandlerForTesting(
      [&](QWidget*, const QString& text, const QString&, const QString& filter) {
        caption = text;
        return filter.contains(QStringLiteral("*.mp4")) ? QStringLiteral("/tmp/a.mp4") : QString();
      });
  EXPECT_EQ(FileChooser::GetOpenFileName(nullptr, QStringLiteral("select file"), QString(),
                                         QStringLiteral("Self-defined files(*.mp4 *.flv)")),
            QStringLiteral("/tmp/a.mp4"));
  // Replaced by a handler that captures nothing, so the reference to caption does not outlive this
  // test.
  FileChooser::SetHandlerForTesting(
      [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
  EXPECT_EQ(caption, QStringLiteral("select file"));
}

// DialogParent climbs to the top-level window from any widget inside it, gives a window itself
// back, and gives null for null; a style sheet on the page between them changes none of this.
TEST(FileChooserTest, TheDialogBelongsToTheWindowNotToThePage) {
  QWidget window;
  auto* page = new QWidget(&window);
  page->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
  auto* button = new QWidget(page);
  EXPECT_EQ(FileChooser::DialogParent(button), &window);
  EXPECT_EQ(FileChooser::DialogParent(&window), &window);
  EXPECT_EQ(FileChooser::DialogParent(nullptr), nullptr);
}

}  // namespace
