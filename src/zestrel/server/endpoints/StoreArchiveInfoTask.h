// Makes one change of the local archive store off the GUI thread, then
// answers with message 1048 (WPARAM 0).
//
//   mode 0  delete the archive (SetArchiveId)
//   mode 1  replace the archive in memory (SetUgcInfo)
//   mode 2  delete the part (SetVideoId), the other parts of its archive
//           written with the numbers they have then in the same write
//   mode 3  replace the part in memory (SetVideoInfo)
//
// Any other mode changes nothing. Call the setter the mode needs, then Init.
#pragma once

#include <QtGlobal>

#include "foundation/ugcInfo.h"
#include "foundation/videoInfo.h"
#include "server/tasks/Task.h"

class StoreArchiveInfoTask : public Task {
 public:
  StoreArchiveInfoTask(HWND window, int mode);

  void SetArchiveId(qint64 archive_id);
  void SetUgcInfo(qint64 archive_id, const ugcInfo& info);
  void SetVideoId(qint64 video_id);
  void SetVideoInfo(qint64 video_id, const videoInfo& info);

 protected:
  void Run() override;

 private:
  qint64 video_id_ = -1;
  qint64 archive_id_ = -1;
  videoInfo video_;
  ugcInfo archive_;
  const int mode_;
};
