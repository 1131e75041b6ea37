// Files a feedback record that points at an uploaded log. Ends with
// WM_TASK_FEEDBACK_ADD, WPARAM 0, whatever the reply says.
#pragma once

#include <string>

#include "server/tasks/Task.h"

class FeedbackAddTask : public Task {
 public:
  FeedbackAddTask(HWND window, std::string feedback, std::string log_url);
  ~FeedbackAddTask() override;

 protected:
  void Run() override;
  // Answered whoever is logged in: its answer goes to the dialog that sent it.
  bool ForAnyLogin() const override { return true; }

 private:
  std::string log_url_;
  std::string feedback_;
};
