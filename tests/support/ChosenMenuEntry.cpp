/*
 * While the object lives, UiMenu's test handler triggers and returns each menu's first action
 * whose text matches, else null; the destructor installs a handler that always returns null.
 */
#include "support/ChosenMenuEntry.h"

#include <QAction>

#include "widgets/UiMenu.h"

ChosenMenuEntry::ChosenMenuEntry(const QString& text) {
  UiMenu::SetExecHandlerForTesting([text](UiMenu* menu, const QPoint&) -> QAction* {
    for (QAction* action : menu->actions()) {
      if (action->text() != text) continue;
      action->trigger();
      return action;
    }
    return nullptr;
  });
}

ChosenMenuEntry::~ChosenMenuEntry() {
  UiMenu::SetExecHandlerForTesting([](UiMenu*, const QPoint&) { return nullptr; });
}
