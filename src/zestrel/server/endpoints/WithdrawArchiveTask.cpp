#include "server/endpoints/WithdrawArchiveTask.h"

#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "foundation/GetJsonValue.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "foundation/ugcInfo.h"
#include "platform/Logging.h"
#include "server/endpoints/JsonFields.h"
#include "server/tasks/TaskMessages.h"
#include "server/transport/QuorApi.h"

namespace {
// The site's code for a document that does not exist.
constexpr int kNotFound = -404;
}  // namespace

WithdrawArchiveTask::WithdrawArchiveTask(HWND window, const submitInfo& info,
                                         const std::string& access_key)
    : CommitVideoTask(window, info), access_key_(access_key) {}

bool WithdrawArchiveTask::MayBeOnSite(const submitInfo& info) {
  return ugcInfo::IsSiteAid(info.added_aid) || info.outcome_unknown;
}

void WithdrawArchiveTask::Run() {
  TaskResult result;
  result.code = Withdraw();
  result.message = message_;
  result.id = Info().id;
  if (window() != 0) Notify(WM_TASK_WITHDRAW_ARCHIVE, reinterpret_cast<WPARAM>(&result));
}

int WithdrawArchiveTask::Withdraw() {
  if (access_key_.empty()) {
    LOG(INFO) << "access_key empty in withdraw archive";
    return -1;
  }
  qint64 aid = Info().added_aid;
  if (!ugcInfo::IsSiteAid(aid)) {
    aid = -1;
    const Found found = Info().outcome_unknown ? LookUp(access_key_, &aid) : Found::kNo;
    if (found == Found::kUnknown) return code_ != 0 ? code_ : -1;
    if (found == Found::kNo) {
      LOG(INFO) << "no archive of " << TextForLog(Info().title) << " to take back from the site";
      return 0;
    }
    // The window holds it from now on, as one whose aid was known from the
    // start: no change on the submitted page slips in between the view
    // below and the deletion. One given a file there while the look-up
    // went on (its local copy uploads it) stays.
    if (window() != 0 &&
        Notify(WM_TASK_WITHDRAWAL_FOUND, static_cast<WPARAM>(aid)) == kWithdrawalKept) {
      LOG(WARNING) << "archive " << aid << " deleted here stays on the site: it was given "
                   << "a file on the submitted page meanwhile";
      return -1;
    }
  }
  // Only an archive that holds nothing but what this archive's commits
  // sent goes: a file the user put there otherwise (on the submitted page,
  // by another client) is not taken away with it. The archive then stays,
  // and the user is told to delete it among the submitted ones.
  if (Take(QuorApi().GetUgcInfo(aid, access_key_)) != 0) {
    if (code_ == kNotFound) {
      LOG(INFO) << "archive " << aid << " is no longer on the site";
      return 0;
    }
    LOG(WARNING) << "view of archive " << aid << " to take back failed, code " << code_;
    return code_;
  }
  std::set<std::string> sent(Info().sent_files.begin(), Info().sent_files.end());
  for (const std::string& name :
       JsonFields::PartFileNames(nlohmann::json::parse(Info().videos, nullptr, false)))
    sent.insert(name);
  std::unique_ptr<nlohmann::json> parts = GetJsonValue<JsonList>(reply_, "data.videos");
  if (!parts) {
    LOG(WARNING) << "the view of archive " << aid << " lists no parts";
    return -1;
  }
  for (const std::string& name : JsonFields::PartFileNames(*parts)) {
    if (sent.count(name)) continue;
    LOG(WARNING) << "archive " << aid << " deleted here stays on the site: it holds the file "
                 << name << ", which was not sent from here";
    return -1;
  }
  if (Take(QuorApi().DelVideo(aid, access_key_)) != 0) {
    LOG(WARNING) << "archive " << aid << " deleted here stays on the site, code " << code_ << ": "
                 << TextForLog(reply_);
    return code_;
  }
  LOG(INFO) << "deleted archive " << aid << " taken back from the site";
  return 0;
}
