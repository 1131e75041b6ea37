// Adds an uploaded local part to an archive already on the site, as its
// next part; answers with message 1025.
//
// A file reaches the archive once. When an earlier add of the part may have
// reached the site without the client learning of it (no answer, or one
// without a code), the task is made to look first: it views the archive and,
// when the part's server file name is among its parts, counts the part as
// added without asking again. Should the view itself fail, nothing is added
// and the outcome stays unknown (TaskResult::outcome_unknown). An added
// part's result names the title its file has in the site's archive
// (TaskResult::title): the one sent, or the one the look-up found there.
#pragma once

#include <QtGlobal>

#include <string>

#include "server/tasks/Task.h"

class AddPartToExistAvTask : public Task {
 public:
  // video_id: the part's local row id in the archive store. look_first: an
  // earlier add's outcome is unknown.
  AddPartToExistAvTask(HWND window, qint64 aid, qint64 video_id, bool look_first = false);

 protected:
  void Run() override;

 private:
  enum class Found { kYes, kNo, kUnknown };
  // Whether the site's archive holds the file (on kYes `title` is the title
  // it lists for it, if any); on kUnknown the task's code is not 0.
  Found LookUp(const std::string& access_key, const std::string& filename, std::string* title);

  const qint64 aid_;
  const qint64 video_id_;
  const bool look_first_;
};
