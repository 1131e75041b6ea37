// Fetches the signed-in user's name and face picture; the picture is kept
// in the user's folder under the last segment of its address and reused
// from there. Ends with WM_TASK_GET_USER_INFO: TaskResult user_name and
// face_path (empty when there is none); WPARAM 0 when there is no access key.
#pragma once

#include "server/tasks/Task.h"

class GetUserInfoTask : public Task {
 public:
  explicit GetUserInfoTask(HWND window);
  ~GetUserInfoTask() override;

 protected:
  void Run() override;
};
