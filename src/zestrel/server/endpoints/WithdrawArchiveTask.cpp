#include "server/endpoints/WithdrawArchiveTask.h"

#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "foundation/ugcInfo.h"
#include "platform/Logging.h"
#include "server/tasks/TaskMessages.h"
#include "server/transport/QuorApi.h"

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
  }
  if (Take(QuorApi().DelVideo(aid, access_key_)) != 0) {
    LOG(WARNING) << "archive " << aid << " deleted here stays on the site, code " << code_ << ": "
                 << TextForLog(reply_);
    return code_;
  }
  LOG(INFO) << "deleted archive " << aid << " taken back from the site";
  return 0;
}
