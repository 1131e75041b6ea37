/*
 * Files feedback together with its log address under the login's key. The reply is only logged, so
 * the answer is WPARAM 0 whether the key was missing, the site refused, or the filing succeeded.
 */
#include "server/endpoints/FeedbackAddTask.h"

#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

FeedbackAddTask::FeedbackAddTask(HWND window, std::string feedback, std::string log_url)
    : Task(window), log_url_(std::move(log_url)), feedback_(std::move(feedback)) {}
FeedbackAddTask::~FeedbackAddTask() = default;

void FeedbackAddTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in feed back add";
    Notify(WM_TASK_FEEDBACK_ADD, 0);
    return;
  }
  std::string reply;
  {
    QuorApi api;
    reply = api.FeedbackAdd(access_key, feedback_, log_url_);
  }
  LOG(INFO) << "feed back add result " << TextForLog(reply);
  Notify(WM_TASK_FEEDBACK_ADD, 0);
}
