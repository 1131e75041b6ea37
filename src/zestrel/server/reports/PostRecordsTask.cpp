/*
 * Posts the service's queued records on a task thread. The task holds the shared state, so it
 * still works after the service is gone.
 */
#include "server/reports/PostRecordsTask.h"

#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

PostRecordsTask::PostRecordsTask(HWND window, std::shared_ptr<ReportService::Shared> shared)
    : Task(window), shared_(std::move(shared)) {}

void PostRecordsTask::Start(const std::shared_ptr<ReportService::Shared>& shared) {
  StartTask<PostRecordsTask>(shared->window.load(), shared);
}

void PostRecordsTask::Run() {
  const std::string body = ReportService::BuildBody(*shared_);
  if (body.empty()) {
    LOG(WARNING) << "the post body is empty!";
    // PostEnded runs on every path, the empty one included, so the in-flight slot taken in
    // StartPost is always given back.
    ReportService::PostEnded(shared_);
    return;
  }
  int code = 0;
  {
    QuorApi api;
    code = api.PostRecords(body);
  }
  if (code != 0) {
    LOG(ERROR) << "post error: " << code;
  } else {
    LOG(INFO) << "post record data success";
  }
  ReportService::PostEnded(shared_);
  Notify(WM_TASK_POST_RECORDS, 0);
}
