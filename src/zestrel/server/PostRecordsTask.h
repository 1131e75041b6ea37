// Posts every queued usage record in one body to the statistics server.
#pragma once

#include <memory>

#include "server/ReportService.h"

class PostRecordsTask {
 public:
  // Starts a post of whatever the list holds when the body is built.
  static void Start(const std::shared_ptr<ReportService::Shared>& shared);
};
