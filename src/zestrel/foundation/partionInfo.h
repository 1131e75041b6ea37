// One top-level partition with its children.
#pragma once

#include <QList>

#include <string>

#include "foundation/subPartionInfo.h"

struct partionInfo {
  int id = -1;
  std::string name;
  std::string description;
  QList<subPartionInfo> children;
};
