// Uploads the log file "release.log" (as it lies, scrambled) to the main API
// server and, when the server gives its address back, starts
// FeedbackAddTask with the same window to file a feedback record. Ends with
// WM_TASK_UPLOAD_LOG_FILE, WPARAM 0, whatever the outcome.
#pragma once

#include <string>

#include "server/tasks/Task.h"

class UploadLogFileTask : public Task {
 public:
  // feedback: "user feedback" from the advice dialog, "auto feedback" after
  // a crash.
  UploadLogFileTask(HWND window, std::string feedback);
  ~UploadLogFileTask() override;

  // Whether the server took the log and gave its address back (the
  // feedback record is then being filed). Read by the receiver of
  // WM_TASK_UPLOAD_LOG_FILE.
  bool sent() const { return sent_; }

 protected:
  void Run() override;
  // Answered whoever is logged in: nobody waits for its answer.
  bool ForAnyLogin() const override { return true; }

 private:
  std::string feedback_;
  bool sent_ = false;
};
