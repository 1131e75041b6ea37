/*
 * Adds one part from the local archive store to an existing site archive, optionally checking
 * first whether an earlier add already landed. Run reads the access key and loads the part, giving
 * it the store's next index for its tree. It then either calls LookUp or goes straight to AddPart.
 * LookUp views the archive through Take, which leaves the reply in reply_ and its code in code_,
 * and reports kYes, kNo or kUnknown. Every path ends in one Notify carrying a TaskResult that
 * lives on the stack.
 */
#include "server/endpoints/AddPartToExistAvTask.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/ArchiveStore.h"
#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/JsonFields.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

AddPartToExistAvTask::AddPartToExistAvTask(HWND window, qint64 aid, qint64 video_id,
                                           bool look_first)
    : Task(window), aid_(aid), video_id_(video_id), look_first_(look_first) {}

AddPartToExistAvTask::Found AddPartToExistAvTask::LookUp(const std::string& access_key,
                                                         const std::string& filename,
                                                         std::string* title) {
  LOG(INFO) << "add outcome unknown, looking in archive " << aid_ << " for " << filename;
  // Take keeps the reply in reply_ and its code in code_; the check below reads both.
  Take(QuorApi().GetUgcInfo(aid_, access_key));
  std::unique_ptr<nlohmann::json> parts = GetJsonValue<JsonList>(reply_, "data.videos");
  if (code_ != 0 || !parts) {
    LOG(WARNING) << "look-up view of archive " << aid_ << " failed, code " << code_;
    // A successful reply without a part list must still read as a failure, so the caller sees a
    // nonzero code together with kUnknown.
    if (code_ == 0) code_ = -1;
    return Found::kUnknown;
  }
  const std::vector<std::string> names = JsonFields::PartFileNames(*parts);
  if (std::binary_search(names.begin(), names.end(), filename)) {
    LOG(INFO) << "archive " << aid_ << " on the site holds the file";
    // The title comes from the last listed part with this file name and a string eptitle; if no
    // part has one, *title stays as Run passed it (empty).
    for (const nlohmann::json& listed : *parts) {
      if (!listed.is_object()) continue;
      const auto name = listed.find("filename");
      const auto eptitle = listed.find("eptitle");
      if (name != listed.end() && name->is_string() && *name == filename &&
          eptitle != listed.end() && eptitle->is_string())
        *title = eptitle->get<std::string>();
    }
    return Found::kYes;
  }
  LOG(INFO) << "archive " << aid_ << " on the site does not hold the file";
  return Found::kNo;
}

void AddPartToExistAvTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in add part to exist issue ";
    TaskResult result;
    // No request is made without a key; the result carries only the failure code and no id.
    result.code = -1;
    Notify(WM_TASK_ADD_PART_TO_EXIST_AV, reinterpret_cast<WPARAM>(&result));
    return;
  }

  // The store serialises each call with its own lock.
  ArchiveStore* store = ArchiveStore::GetInstance();
  videoInfo part = store->GetVideoInfo(video_id_);
  part.index_order = store->GetNextVideoIndex(part.tree_id);

  bool outcome_unknown = false;
  std::string title_there;
  const Found found =
      look_first_ ? LookUp(access_key, part.upload.filename, &title_there) : Found::kNo;
  // On kUnknown, code_ is already nonzero from LookUp, so the result reports a failure flagged as
  // unknown. On kYes nothing is sent, and the view's code 0 counts as success.
  if (found == Found::kUnknown) {
    // Adding now could put the file into the archive twice.
    outcome_unknown = true;
  } else if (found == Found::kNo) {
    reply_ = QuorApi().AddPart(access_key, aid_, part);
    LOG(INFO) << "Add Part: " << TextForLog(reply_);
    ParseError();
    // Only a reply of the site's with a code says what became of the file.
    outcome_unknown = AnswerLost();
    // After an add, the title sent is the one the site now lists for the file.
    title_there = part.eptitle;
  }
  if (code_ == 0) LOG(INFO) << "aid: " << aid_ << " add file: " << part.eptitle;

  TaskResult result;
  result.code = code_;
  result.message = message_;
  result.id = video_id_;
  result.outcome_unknown = outcome_unknown;
  // Only a success names a title: the looked-up one on kYes, or the sent one after an add.
  if (code_ == 0) result.title = title_there;
  Notify(WM_TASK_ADD_PART_TO_EXIST_AV, reinterpret_cast<WPARAM>(&result));
}
