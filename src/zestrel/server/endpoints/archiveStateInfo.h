// The review state and title of one archive, read from the archive view.
#pragma once

#include <string>

struct archiveStateInfo {
  int state = 101;
  std::string title;  // UTF-8
};
