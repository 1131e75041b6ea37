// Fetches the user's archive templates; answers with message 1063.
// (Its source file is GetUserTemplateTesk.cpp: that is the file name its
// log lines have always carried.)
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/templateInfo.h"
#include "server/tasks/Task.h"

class GetUserTemplateTask : public Task {
 public:
  explicit GetUserTemplateTask(HWND window);

  // A template's "tags" text split at every ",", each piece trimmed of
  // white space; an empty text gives no tags.
  static std::vector<std::string> SplitTags(const std::string& tags);
  // "Original" gives 1, "Copy" 2, anything else 0.
  static int ArcType(const std::string& text);
  // One template from a list element (defaults for what it lacks).
  static templateInfo ParseTemplate(const nlohmann::json& element);

 protected:
  void Run() override;
};
