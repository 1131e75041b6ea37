/*
 * A frameless, translucent QMenu whose modal run can be swapped for a test handler held in one
 * function-local static shared by every menu. The offset is applied in showEvent by moving the
 * menu from wherever it stands when shown.
 */
#include "widgets/UiMenu.h"

#include <QAction>

namespace {
UiMenu::ExecHandler& Handler() {
  // One handler serves the whole process. It is empty by default, so Exec falls through to
  // QMenu::exec, and setting an empty function restores that.
  static UiMenu::ExecHandler handler;
  return handler;
}
}  // namespace

UiMenu::UiMenu(QWidget* parent) : QMenu(parent) { SetUp(); }

UiMenu::UiMenu(const QString& title, QWidget* parent) : QMenu(title, parent) { SetUp(); }

UiMenu::~UiMenu() = default;

void UiMenu::SetUp() {
  // No drop shadow: the menus draw their own rounded frame.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setObjectName(QStringLiteral("UiCustomMenu"));
  offset_x_ = 0;
  offset_y_ = 0;
}

void UiMenu::SetOffset(int x, int y) {
  offset_x_ = x;
  offset_y_ = y;
}

UiMenu* UiMenu::AddSubMenu(const QIcon& icon, const QString& title) {
  UiMenu* sub = AddSubMenu(title);
  sub->setIcon(icon);
  return sub;
}

UiMenu* UiMenu::AddSubMenu(const QString& title) {
  // The sub-menu is a child of this menu, and its action goes at the end of the list.
  auto* sub = new UiMenu(title, this);
  addAction(sub->menuAction());
  return sub;
}

QAction* UiMenu::Exec(const QPoint& pos) {
  if (Handler()) return Handler()(this, pos);
  return exec(pos);
}

void UiMenu::SetExecHandlerForTesting(ExecHandler handler) { Handler() = std::move(handler); }

void UiMenu::showEvent(QShowEvent* event) {
  // The move is made from the position the menu has at each show.
  move(pos() + QPoint(offset_x_, offset_y_));
  QMenu::showEvent(event);
}
