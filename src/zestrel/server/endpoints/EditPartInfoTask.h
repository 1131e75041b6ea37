// Changes the title and description of one part of a submitted archive;
// answers with message 1028.
#pragma once

#include "foundation/videoInfo.h"
#include "server/tasks/Task.h"

class EditPartInfoTask : public Task {
 public:
  EditPartInfoTask(HWND window, qint64 aid, const videoInfo& part);

  qint64 aid() const { return aid_; }

 protected:
  void Run() override;

 private:
  const qint64 aid_;
  const videoInfo part_;
};
