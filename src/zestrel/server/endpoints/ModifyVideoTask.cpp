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

void ModifyVideoTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in commit video";
    TaskResult result;
    result.code = -1;
    Notify(WM_TASK_MODIFY_VIDEO, reinterpret_cast<WPARAM>(&result));
    return;
  }

  int cover_code = 0;
  if (std::optional<std::string> reply = CommitVideoTask::UploadCover(access_key, &info_)) {
    reply_ = *reply;
    ParseError();
    cover_code = code_;
  }

  int edit_code = -1;
  if (cover_code == 0) {
    // The request carries the record's own aid.
    reply_ = QuorApi().ModifyVideo(access_key, aid_, info_);
    ParseError();
    edit_code = code_;
  }

  if (cover_code == 0 && edit_code == 0)
    ReportService::GetInstance()->AddRecord("uploadtool_pop_arc_modify_finish", "");

  TaskResult result;
  result.code = cover_code | edit_code;
  result.message = message_;
  result.title = info_.title;
  Notify(WM_TASK_MODIFY_VIDEO, reinterpret_cast<WPARAM>(&result));
}
