// One of the user's archive templates.
#pragma once

#include <string>
#include <vector>

struct templateInfo {
  int tid = -1;
  std::string name;
  std::string title;
  std::vector<std::string> tags;
  std::string description;
  int arctype = 0;   // 1 "Original", 2 "Copy"
  int type_id = -1;  // partition id
};
