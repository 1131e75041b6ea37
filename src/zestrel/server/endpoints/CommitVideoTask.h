// Commits a new archive: uploads its cover when it has a local picture,
// adds the archive, then submits it for review. Answers with message 1026.
#pragma once

#include <optional>
#include <string>

#include "foundation/submitInfo.h"
#include "server/tasks/Task.h"

class CommitVideoTask : public Task {
 public:
  CommitVideoTask(HWND window, const submitInfo& info);

  // Uploads info's local cover picture, when it names one, and writes the
  // reply's "data" (empty when missing) into info->cover. Returns the reply,
  // or nothing when there was no picture (logged "No Cover"). Shared with
  // the archive edit.
  static std::optional<std::string> UploadCover(const std::string& access_key, submitInfo* info);

 protected:
  void Run() override;

 private:
  submitInfo info_;
};
