// Edits a submitted archive: uploads a new cover when one is given, then
// sends the archive's details. Answers with message 1060.
#pragma once

#include "foundation/submitInfo.h"
#include "server/tasks/Task.h"

class ModifyVideoTask : public Task {
 public:
  ModifyVideoTask(HWND window, qint64 aid, const submitInfo& info);

 protected:
  void Run() override;

 private:
  submitInfo info_;
  const qint64 aid_;
};
