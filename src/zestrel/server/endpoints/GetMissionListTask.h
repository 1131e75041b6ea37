// Fetches the event ("mission") list; answers with message 1030.
#pragma once

#include "server/tasks/Task.h"

class GetMissionListTask : public Task {
 public:
  explicit GetMissionListTask(HWND window);

 protected:
  void Run() override;
  // Answered whoever is logged in: the events are the same for everyone.
  bool ForAnyLogin() const override { return true; }
};
