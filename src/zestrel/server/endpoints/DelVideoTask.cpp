/*
 * Deletes a submitted archive under the login's key and posts WM_TASK_DEL_VIDEO with a TaskResult.
 * Its code is the site's parsed code, or -1 when there is no key and nothing was sent.
 */
#include "server/endpoints/DelVideoTask.h"

#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

DelVideoTask::DelVideoTask(HWND window, qint64 aid) : Task(window), aid_(aid) {}

void DelVideoTask::Run() {
  TaskResult result;
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get issue info ";
    result.code = -1;
  } else {
    reply_ = QuorApi().DelVideo(aid_, access_key);
    LOG(INFO) << "Del Arc :" << TextForLog(reply_);
    ParseError();
    result.code = code_;
  }
  Notify(WM_TASK_DEL_VIDEO, reinterpret_cast<WPARAM>(&result));
}
