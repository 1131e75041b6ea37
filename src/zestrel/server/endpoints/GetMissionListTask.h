// Fetches the event ("mission") list; answers with message 1030.
#pragma once

#include "server/tasks/Task.h"

class GetMissionListTask : public Task {
 public:
  explicit GetMissionListTask(HWND window);

 protected:
  void Run() override;
};
