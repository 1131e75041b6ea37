#include "server/endpoints/WithdrawArchiveTask.h"

#include "foundation/SecretMask.h"
#include "foundation/ugcInfo.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"

WithdrawArchiveTask::WithdrawArchiveTask(const submitInfo& info, const std::string& access_key)
    : CommitVideoTask(0, info), access_key_(access_key) {}

bool WithdrawArchiveTask::MayBeOnSite(const submitInfo& info) {
  return ugcInfo::IsSiteAid(info.added_aid) || info.outcome_unknown;
}

void WithdrawArchiveTask::Run() {
  if (access_key_.empty()) {
    LOG(INFO) << "access_key empty in withdraw archive";
    return;
  }
  qint64 aid = Info().added_aid;
  if (!ugcInfo::IsSiteAid(aid)) {
    aid = -1;
    if (!Info().outcome_unknown || LookUp(access_key_, &aid) != Found::kYes) {
      LOG(INFO) << "no archive of " << TextForLog(Info().title) << " to take back from the site";
      return;
    }
  }
  reply_ = QuorApi().DelVideo(aid, access_key_);
  ParseError();
  if (code_ == 0)
    LOG(INFO) << "deleted archive " << aid << " taken back from the site";
  else
    LOG(WARNING) << "archive " << aid << " deleted here stays on the site, code " << code_ << ": "
                 << TextForLog(reply_);
}
