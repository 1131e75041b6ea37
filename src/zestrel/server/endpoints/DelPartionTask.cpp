/*
 * Sends one part deletion under the login's key and reports it with a TaskResult posted as
 * WM_TASK_DEL_PARTION. Run asks the site to delete the part, takes the code and message from the
 * parsed reply, and marks the outcome unknown when AnswerLost reports that no reply came. For a
 * task built with look_when_refused, a refusal that did get an answer leads StillThere to view the
 * archive. The refusal becomes success when the file is absent, or an unknown outcome when the
 * view cannot tell.
 */
#include "server/endpoints/DelPartionTask.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/JsonFields.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

namespace {
// The site's code for a document that does not exist.
constexpr int kNotFound = -404;
}  // namespace

DelPartionTask::DelPartionTask(HWND window, qint64 aid, const std::string& file_name,
                               bool look_when_refused)
    : Task(window), aid_(aid), file_name_(file_name), look_when_refused_(look_when_refused) {}

bool DelPartionTask::StillThere(const std::string& access_key, bool* known) {
  LOG(INFO) << "deletion refused, looking in archive " << aid_ << " for " << file_name_;
  Take(QuorApi().GetUgcInfo(aid_, access_key));
  // code_ now holds the view's code; Run copied the deletion's code into result before calling
  // here.
  if (code_ == kNotFound) {
    // The archive is gone from the site (deleted there meanwhile): it
    // holds no file at all.
    LOG(INFO) << "archive " << aid_ << " is no longer on the site";
    *known = true;
    return false;
  }
  std::unique_ptr<nlohmann::json> parts = GetJsonValue<JsonList>(reply_, "data.videos");
  *known = code_ == 0 && parts;
  if (!*known) {
    LOG(WARNING) << "look-up view of archive " << aid_ << " failed, code " << code_;
    return false;
  }
  const std::vector<std::string> names = JsonFields::PartFileNames(*parts);
  // The name is found by binary search, so PartFileNames must hand the names back in ascending
  // order.
  return std::binary_search(names.begin(), names.end(), file_name_);
}

void DelPartionTask::Run() {
  TaskResult result;
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get issue info ";
    result.code = -1;
    result.outcome_unknown = true;  // not asked: the site may hold the file
  } else {
    reply_ = QuorApi().DelPartion(aid_, file_name_, access_key);
    LOG(INFO) << "Del Part :" << TextForLog(reply_);
    ParseError();
    result.code = code_;
    result.message = message_;
    result.outcome_unknown = AnswerLost();
    // Only a refusal that was answered is looked into: a lost answer stays unknown, and a success
    // needs no look.
    if (look_when_refused_ && code_ != 0 && !result.outcome_unknown) {
      bool known = false;
      // Absent and known means the file is gone as asked, so the refusal turns into success with
      // no message; present and known keeps the refusal as it came.
      if (!StillThere(access_key, &known) && known) {
        LOG(INFO) << "archive " << aid_ << " on the site does not hold " << file_name_;
        result.code = 0;
        result.message.clear();
      } else if (!known) {
        result.outcome_unknown = true;
      }
    }
  }
  Notify(WM_TASK_DEL_PARTION, reinterpret_cast<WPARAM>(&result));
}
