// Edits a submitted archive: uploads a new cover when one is given, then
// sends the archive's details. Answers with message 1060.
#pragma once

#include <functional>
#include <string>

#include "foundation/submitInfo.h"
#include "server/tasks/Task.h"

class ModifyVideoTask : public Task {
 public:
  ModifyVideoTask(HWND window, qint64 aid, const submitInfo& info);

  // Keeps a reply in the task that makes the request (Task::Take) and
  // returns its code.
  using TakeReply = std::function<int(std::string)>;
  // The edit's requests, shared with the commit: the record's cover picture
  // when it names one (its address goes into info->cover), then the record's
  // details as the edit of archive aid (the record's own aid is sent). 0
  // when every request made returned 0; -1 without the edit when the cover
  // upload failed; else the edit's code.
  static int SendEdit(const std::string& access_key, qint64 aid, submitInfo* info,
                      const TakeReply& take);

 protected:
  void Run() override;

 private:
  submitInfo info_;
  const qint64 aid_;
};
