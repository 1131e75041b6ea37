#include "server/endpoints/ModifyVideoIndexTask.h"

#include <nlohmann/json.hpp>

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
    : Task(window),
      from_store_(false),
      local_archive_id_(0),
      aid_(aid),
      orders_(orders),
      access_key_(Profile::GetInstance()->GetAccessKey()) {}

void ModifyVideoIndexTask::Run() {
  TaskResult result;
  result.id = local_archive_id_;
  const std::string access_key =
      from_store_ ? Profile::GetInstance()->GetAccessKey() : access_key_;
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

  // A local copy's order ends its commit: the site's archive is looked at
  // first, and submitted after the order when it never was.
  bool submit = false;
  if (from_store_ && !NeedsSubmission(access_key, &submit)) {
    result.code = code_ != 0 ? code_ : -1;
    result.message = message_;
    Notify(WM_TASK_MODIFY_VIDEO_INDEX, reinterpret_cast<WPARAM>(&result));
    return;
  }

  reply_ = QuorApi().ModifyVideoIndex(aid_, orders, access_key);
  LOG(INFO) << "Modify Index: " << aid_ << " " << TextForLog(reply_);
  ParseError();
  if (code_ == 0 && submit) {
    LOG(INFO) << "archive " << aid_ << " was never submitted, submitting it";
    Take(QuorApi().SubmitVideo(access_key, std::to_string(aid_)));
  }
  result.code = code_;
  result.message = message_;
  Notify(WM_TASK_MODIFY_VIDEO_INDEX, reinterpret_cast<WPARAM>(&result));
}

bool ModifyVideoIndexTask::NeedsSubmission(const std::string& access_key, bool* submit) {
  *submit = false;
  if (Take(QuorApi().GetUgcInfo(aid_, access_key)) != 0) {
    LOG(WARNING) << "view of archive " << aid_ << " before its order failed, code " << code_;
    return false;
  }
  const nlohmann::json view = nlohmann::json::parse(reply_, nullptr, false);
  const nlohmann::json* data = nullptr;
  if (view.is_object() && view.contains("data") && view["data"].is_object()) data = &view["data"];
  // Only an archive the site says was never submitted is submitted here:
  // one whose view says nothing of it is taken for the submitted archive a
  // copy is made of as a rule.
  if (!data) return true;
  const auto submitted = data->find("submitted");
  *submit = submitted != data->end() && submitted->is_boolean() && !submitted->get<bool>();
  return true;
}
