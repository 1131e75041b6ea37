#include "server/endpoints/ModifyVideoIndexTask.h"

#include "foundation/ArchiveStore.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

ModifyVideoIndexTask::ModifyVideoIndexTask(HWND window, qint64 local_archive_id)
    : Task(window), from_store_(true), local_archive_id_(local_archive_id), aid_(-1) {}

ModifyVideoIndexTask::ModifyVideoIndexTask(HWND window, qint64 aid, const std::string& orders)
    : Task(window), from_store_(false), local_archive_id_(0), aid_(aid), orders_(orders) {}

void ModifyVideoIndexTask::Run() {
  TaskResult result;
  result.id = local_archive_id_;
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key is empty in edit video index";
    result.code = -1;
    Notify(WM_TASK_MODIFY_VIDEO_INDEX, reinterpret_cast<WPARAM>(&result));
    return;
  }

  std::string orders = orders_;
  if (from_store_) {
    // The store serialises each call with its own lock.
    ArchiveStore* store = ArchiveStore::GetInstance();
    orders = store->GetVideoIndexJson(local_archive_id_);
    // An archive without parts (or unknown to the store) has nothing to
    // order: its list is "[]".
    if (orders.empty() || orders == "[]") {
      LOG(INFO) << "json is empty in edit video index";
      result.code = -1;
      Notify(WM_TASK_MODIFY_VIDEO_INDEX, reinterpret_cast<WPARAM>(&result));
      return;
    }
    aid_ = store->GetUgcInfo(local_archive_id_).aid;
  }

  reply_ = QuorApi().ModifyVideoIndex(aid_, orders, access_key);
  LOG(INFO) << "Modify Index: " << aid_ << " " << TextForLog(reply_);
  ParseError();
  result.code = code_;
  result.message = message_;
  Notify(WM_TASK_MODIFY_VIDEO_INDEX, reinterpret_cast<WPARAM>(&result));
}
