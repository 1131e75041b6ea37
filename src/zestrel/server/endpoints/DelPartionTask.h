// Deletes one part of a submitted archive; answers with message 1059.
#pragma once

#include <string>

#include "server/tasks/Task.h"

class DelPartionTask : public Task {
 public:
  // file_name: the part's server file name.
  DelPartionTask(HWND window, qint64 aid, const std::string& file_name);

  // What the deletion was asked for (read by the receiver of its answer).
  qint64 aid() const { return aid_; }
  const std::string& file_name() const { return file_name_; }

 protected:
  void Run() override;

 private:
  const qint64 aid_;
  const std::string file_name_;
};
