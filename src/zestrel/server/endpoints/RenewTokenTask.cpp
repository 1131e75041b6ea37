#include "server/endpoints/RenewTokenTask.h"

#include <ctime>
#include <string>

#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

int GetCurrentTs() { return static_cast<int>(std::time(nullptr)); }

RenewTokenTask::RenewTokenTask(HWND window) : Task(window) {}
RenewTokenTask::~RenewTokenTask() = default;

void RenewTokenTask::Run() {
  Profile* profile = Profile::GetInstance();
  const int expires = profile->GetExpires();
  const int now = GetCurrentTs();
  if (expires <= now) {
    if (window()) {
      LOG(INFO) << "GetExpires:" << expires << " GetCurrentTs:" << now;
      Notify(WM_TASK_RENEW_TOKEN, 100);
    }
    return;
  }
  const std::string access_key = profile->GetAccessKey();
  if (!profile->IsAutoLogin()) {
    LOG(INFO) << "this account is not AutoLogin!";
    return;
  }
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty!";
    return;
  }
  std::string reply;
  {
    QuorApi api;
    reply = api.RenewToken(access_key);
  }
  const int code = GetJsonValue<int>(reply, "code");
  const int new_expires = GetJsonValue<int>(reply, "expires");
  // A reply without an expiry (a transfer failure, a refusal) keeps the one
  // stored: writing the "missing" value would count as expired at every
  // later start, so one network failure would log the user out for good.
  if (new_expires != kJsonIntMissing) profile->SetExpires(new_expires);
  LOG(INFO) << "renew token task";
  Notify(WM_TASK_RENEW_TOKEN, static_cast<WPARAM>(static_cast<LPARAM>(code)));
}
