// Fetches the partition tree; answers with message 1032.
#pragma once

#include "server/tasks/Task.h"

class GetPartionTask : public Task {
 public:
  explicit GetPartionTask(HWND window);

 protected:
  void Run() override;
};
