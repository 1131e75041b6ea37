// One event ("mission") an archive can take part in.
#pragma once

#include <string>

struct missionInfo {
  int id = -1;
  std::string title;
};
