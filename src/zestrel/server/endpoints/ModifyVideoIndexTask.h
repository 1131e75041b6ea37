// Sends a new order of an archive's parts; answers with message 1045.
#pragma once

#include <QtGlobal>

#include <string>

#include "server/tasks/Task.h"

class ModifyVideoIndexTask : public Task {
 public:
  // The order of the local archive's parts as the archive store holds it,
  // sent for the archive's server id.
  ModifyVideoIndexTask(HWND window, qint64 local_archive_id);
  // The given order list ([{"fn", "index"}, ...]) for the archive aid.
  ModifyVideoIndexTask(HWND window, qint64 aid, const std::string& orders);

 protected:
  void Run() override;

 private:
  const bool from_store_;
  const qint64 local_archive_id_;
  qint64 aid_;
  const std::string orders_;
};
