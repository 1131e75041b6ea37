#include "server/PostRecordsTask.h"

void PostRecordsTask::Start(const std::shared_ptr<ReportService::Shared>& shared) {
  // Nothing posts yet: the records stay queued.
  ReportService::PostEnded(shared);
}
