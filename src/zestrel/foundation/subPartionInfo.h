// A partition below a top-level one; its id is an archive's type id.
#pragma once

#include <string>

struct subPartionInfo {
  int id = -1;
  std::string name;
  std::string description;
};
