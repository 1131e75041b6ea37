// Fetches the partition tree; answers with message 1032.
#pragma once

#include "server/tasks/Task.h"

class GetPartionTask : public Task {
 public:
  explicit GetPartionTask(HWND window);

 protected:
  void Run() override;
  // Answered whoever is logged in: the partitions are the same for everyone.
  bool ForAnyLogin() const override { return true; }
};
