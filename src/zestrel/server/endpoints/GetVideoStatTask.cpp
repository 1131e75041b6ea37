/*
 * Asks for one archive's statistics with the current access key and hands the reply, with the
 * archive id, to the window through NotifyWithData. An empty key sends WM_TASK_GET_VIDEO_STAT with
 * WPARAM 0 instead.
 */
#include "server/endpoints/GetVideoStatTask.h"

#include "foundation/Profile.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

GetVideoStatTask::GetVideoStatTask(HWND window, qint64 aid) : Task(window), aid_(aid) {}

void GetVideoStatTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get issue info ";
    Notify(WM_TASK_GET_VIDEO_STAT, 0);
    return;
  }
  LOG(INFO) << "get video status";
  reply_ = QuorApi().GetVideoStat(aid_, access_key);
  NotifyWithData(WM_TASK_GET_VIDEO_STAT, aid_);
}
