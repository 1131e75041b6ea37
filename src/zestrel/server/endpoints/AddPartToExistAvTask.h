// Adds an uploaded local part to an archive already on the site, as its
// next part; answers with message 1025.
#pragma once

#include <QtGlobal>

#include "server/tasks/Task.h"

class AddPartToExistAvTask : public Task {
 public:
  // video_id: the part's local row id in the archive store.
  AddPartToExistAvTask(HWND window, qint64 aid, qint64 video_id);

 protected:
  void Run() override;

 private:
  const qint64 aid_;
  const qint64 video_id_;
};
