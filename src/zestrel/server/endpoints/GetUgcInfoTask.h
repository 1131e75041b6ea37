// Fetches one archive's details ("data" of the archive view); answers withn// message 1033.
#pragma once

#include "server/tasks/Task.h"

class GetUgcInfoTask : public Task {
 public:
  GetUgcInfoTask(HWND window, qint64 aid);

 protected:
  void Run() override;

 private:
  const qint64 aid_;
};
