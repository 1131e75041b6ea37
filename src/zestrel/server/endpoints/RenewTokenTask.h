// Renews the remembered access key at start-up. Ends with
// WM_TASK_RENEW_TOKEN whose WPARAM is a plain code: 100 when the stored
// expiry has passed, else the renewal reply's "code" (0 = renewed). An
// account that does not log in automatically, or has no key, gets no
// message at all.
#pragma once

#include "server/tasks/Task.h"

// The current Unix time in seconds.
int GetCurrentTs();

class RenewTokenTask : public Task {
 public:
  explicit RenewTokenTask(HWND window);
  ~RenewTokenTask() override;

 protected:
  void Run() override;
};
