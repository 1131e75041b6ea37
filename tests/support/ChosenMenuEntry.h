// Picks the entry with the given text in every menu opened during the
// object's life (a menu without it closes without a choice); afterwards
// menus close without a choice again.
#pragma once

#include <QString>

class ChosenMenuEntry {
 public:
  explicit ChosenMenuEntry(const QString& text);
  ~ChosenMenuEntry();
  ChosenMenuEntry(const ChosenMenuEntry&) = delete;
  ChosenMenuEntry& operator=(const ChosenMenuEntry&) = delete;
};
