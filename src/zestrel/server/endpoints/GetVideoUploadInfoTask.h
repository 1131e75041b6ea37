// Asks the member server where one local file's blocks go and under which
// server file name; answers with message 1043.
#pragma once

#include <QtGlobal>

#include "server/tasks/Task.h"

class GetVideoUploadInfoTask : public Task {
 public:
  // video_id: the part's local row id.
  GetVideoUploadInfoTask(HWND window, qint64 video_id);

 protected:
  void Run() override;

 private:
  const qint64 video_id_;
};
