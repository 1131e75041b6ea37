// The client's styled pop-up menu (title bar, notification-area icon and the
// part lists' context menus). Users set their own style sheets.
#pragma once

#include <QMenu>
#include <QPoint>

#include <functional>

class UiMenu : public QMenu {
  Q_OBJECT
 public:
  explicit UiMenu(QWidget* parent = nullptr);
  UiMenu(const QString& title, QWidget* parent = nullptr);
  ~UiMenu() override;

  // Moves the menu by (x, y) whenever it is shown.
  void SetOffset(int x, int y);
  int OffsetX() const { return offset_x_; }
  int OffsetY() const { return offset_y_; }

  UiMenu* AddSubMenu(const QIcon& icon, const QString& title);
  UiMenu* AddSubMenu(const QString& title);

  // Runs the menu modally at the global position `pos` and returns the chosen
  // action (null when none). Every modal use of a UiMenu goes through here so
  // that tests can answer in place of the user.
  QAction* Exec(const QPoint& pos);

  // Replaces the modal run for tests: the handler gets the menu and the
  // position and returns the action to report (it may trigger it itself).
  using ExecHandler = std::function<QAction*(UiMenu* menu, const QPoint& pos)>;
  static void SetExecHandlerForTesting(ExecHandler handler);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetUp();

  int offset_x_ = 0;
  int offset_y_ = 0;
};
