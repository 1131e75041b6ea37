/*
 * Sends the edit of a submitted archive. SendEdit is shared with the commit path: it uploads the
 * cover first when UploadCover returns a reply, then sends ModifyVideo, and passes each reply to
 * the caller's take callback. Run's callback keeps the replies through Take, and the code, message
 * and edited title go to the window with WM_TASK_MODIFY_VIDEO.
 */
#include "server/endpoints/ModifyVideoTask.h"

#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/CommitVideoTask.h"
#include "server/transport/QuorApi.h"
#include "server/reports/ReportService.h"
#include "server/tasks/TaskMessages.h"

ModifyVideoTask::ModifyVideoTask(HWND window, qint64 aid, const submitInfo& info)
    : Task(window), info_(info), aid_(aid) {}

int ModifyVideoTask::SendEdit(const std::string& access_key, qint64 aid, submitInfo* info,
                              const TakeReply& take) {
  if (std::optional<std::string> reply = CommitVideoTask::UploadCover(access_key, info)) {
    if (take(*reply) != 0) return -1;
  }
  return take(QuorApi().ModifyVideo(access_key, aid, *info));
}

void ModifyVideoTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in commit video";
    TaskResult result;
    result.code = -1;
    Notify(WM_TASK_MODIFY_VIDEO, reinterpret_cast<WPARAM>(&result));
    return;
  }

  // info_ is passed by pointer because a cover upload writes its address into the record before
  // the edit is sent.
  const int code = SendEdit(access_key, aid_, &info_,
                            [this](std::string reply) { return Take(std::move(reply)); });
  if (code == 0) ReportService::GetInstance()->AddRecord("uploadtool_pop_arc_modify_finish", "");

  TaskResult result;
  result.code = code;
  // No answer came: the site may have taken the edit.
  result.outcome_unknown = code != 0 && AnswerLost();
  result.message = message_;
  result.title = info_.title;
  Notify(WM_TASK_MODIFY_VIDEO, reinterpret_cast<WPARAM>(&result));
}
