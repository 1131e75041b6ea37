#include "server/endpoints/AddPartToExistAvTask.h"

#include "foundation/ArchiveStore.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

AddPartToExistAvTask::AddPartToExistAvTask(HWND window, qint64 aid, qint64 video_id)
    : Task(window), aid_(aid), video_id_(video_id) {}

void AddPartToExistAvTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in add part to exist issue ";
    TaskResult result;
    result.code = -1;
    Notify(WM_TASK_ADD_PART_TO_EXIST_AV, reinterpret_cast<WPARAM>(&result));
    return;
  }

  // The store serialises each call with its own lock.
  ArchiveStore* store = ArchiveStore::GetInstance();
  videoInfo part = store->GetVideoInfo(video_id_);
  part.index_order = store->GetNextVideoIndex(part.tree_id);

  reply_ = QuorApi().AddPart(access_key, aid_, part);
  LOG(INFO) << "Add Part: " << TextForLog(reply_);
  ParseError();
  if (code_ == 0) LOG(INFO) << "aid: " << aid_ << " add file: " << part.eptitle;

  TaskResult result;
  result.code = code_;
  result.message = message_;
  result.id = video_id_;
  Notify(WM_TASK_ADD_PART_TO_EXIST_AV, reinterpret_cast<WPARAM>(&result));
}
