// Fetches the site's notices for the title bar. Ends with
// WM_TASK_GET_NOTICE: TaskResult code, message, notices and links (index for
// index, members of "data" in key order); WPARAM 0 when the reply has no
// "data" object.
#pragma once

#include "server/tasks/Task.h"

class GetNoticeTask : public Task {
 public:
  GetNoticeTask(HWND window, int count);
  ~GetNoticeTask() override;

 protected:
  void Run() override;
  // Answered whoever is logged in: the notices are the same for everyone.
  bool ForAnyLogin() const override { return true; }

 private:
  int count_;
};
