// Posts every queued usage record in one body to the statistics server and
// tells the service's window (message WM_TASK_POST_RECORDS, WPARAM 0). An
// empty list posts nothing and tells nobody.
#pragma once

#include <memory>

#include "server/reports/ReportService.h"
#include "server/tasks/Task.h"

class PostRecordsTask : public Task {
 public:
  PostRecordsTask(HWND window, std::shared_ptr<ReportService::Shared> shared);

  // Makes a task for the service's current window and starts it.
  static void Start(const std::shared_ptr<ReportService::Shared>& shared);

 protected:
  void Run() override;
  // Answered whoever is logged in: nobody waits for its answer.
  bool ForAnyLogin() const override { return true; }

 private:
  std::shared_ptr<ReportService::Shared> shared_;
};
