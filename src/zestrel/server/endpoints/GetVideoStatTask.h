// Fetches one archive's statistics; answers with message 1056.
#pragma once

#include "server/tasks/Task.h"

class GetVideoStatTask : public Task {
 public:
  GetVideoStatTask(HWND window, qint64 aid);

 protected:
  void Run() override;

 private:
  const qint64 aid_;
};
