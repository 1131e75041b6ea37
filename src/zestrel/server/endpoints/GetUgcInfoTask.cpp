/*
 * Fetches archive aid_'s view under the login's key and answers through NotifyWithData tagged with
 * aid_. The reply is stored in reply_ without being parsed here, and without a key the task
 * answers WPARAM 0 and sends nothing.
 */
#include "server/endpoints/GetUgcInfoTask.h"

#include "foundation/Profile.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

GetUgcInfoTask::GetUgcInfoTask(HWND window, qint64 aid) : Task(window), aid_(aid) {}

void GetUgcInfoTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get issue info ";
    Notify(WM_TASK_GET_UGC_INFO, 0);
    return;
  }
  LOG(INFO) << "get archive info task";
  reply_ = QuorApi().GetUgcInfo(aid_, access_key);
  NotifyWithData(WM_TASK_GET_UGC_INFO, aid_);
}
