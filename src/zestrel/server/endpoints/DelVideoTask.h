// Deletes a whole submitted archive; answers with message 1058.
#pragma once

#include "server/tasks/Task.h"

class DelVideoTask : public Task {
 public:
  DelVideoTask(HWND window, qint64 aid);

  qint64 aid() const { return aid_; }

 protected:
  void Run() override;

 private:
  const qint64 aid_;
};
