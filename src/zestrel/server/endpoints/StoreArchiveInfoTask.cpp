#include "server/endpoints/StoreArchiveInfoTask.h"

#include "foundation/ArchiveStore.h"
#include "server/tasks/TaskMessages.h"

StoreArchiveInfoTask::StoreArchiveInfoTask(HWND window, int mode) : Task(window), mode_(mode) {}

void StoreArchiveInfoTask::SetArchiveId(qint64 archive_id) { archive_id_ = archive_id; }

void StoreArchiveInfoTask::SetUgcInfo(qint64 archive_id, const ugcInfo& info) {
  archive_id_ = archive_id;
  archive_ = info;
}

void StoreArchiveInfoTask::SetVideoId(qint64 video_id) { video_id_ = video_id; }

void StoreArchiveInfoTask::SetVideoInfo(qint64 video_id, const videoInfo& info) {
  video_id_ = video_id;
  video_ = info;
}

void StoreArchiveInfoTask::Run() {
  // Each store operation takes the store's lock, so the change never
  // overlaps with the GUI thread's use of the store.
  ArchiveStore* store = ArchiveStore::GetInstance();
  switch (mode_) {
    case 0:
      store->DeleteUgcInfo(archive_id_);
      break;
    case 1:
      store->UpdateUgcInfo(archive_id_, archive_);
      break;
    case 2:
      // The list renumbered the rows after it as it left: on disk with it.
      store->DeleteVideoInfoNumberingTheRest(video_id_);
      break;
    case 3:
      store->UpdateVideoInfo(video_id_, video_);
      break;
    default:
      break;
  }
  Notify(WM_TASK_STORE_ARCHIVE_INFO, 0);
}
