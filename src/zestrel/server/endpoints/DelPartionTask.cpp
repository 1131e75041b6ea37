#include "server/endpoints/DelPartionTask.h"

#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

DelPartionTask::DelPartionTask(HWND window, qint64 aid, const std::string& file_name)
    : Task(window), aid_(aid), file_name_(file_name) {}

void DelPartionTask::Run() {
  TaskResult result;
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get issue info ";
    result.code = -1;
  } else {
    reply_ = QuorApi().DelPartion(aid_, file_name_, access_key);
    LOG(INFO) << "Del Part :" << TextForLog(reply_);
    ParseError();
    result.code = code_;
  }
  Notify(WM_TASK_DEL_PARTION, reinterpret_cast<WPARAM>(&result));
}
