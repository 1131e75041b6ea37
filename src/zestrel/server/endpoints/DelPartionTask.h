// Deletes one part of a submitted archive; answers with message 1059, whose
// result says whether a reply of the site's came (outcome_unknown).
//
// A task made to look when refused asks, after a refusal, whether the
// site's archive holds the file at all: when it does not (an earlier
// deletion whose answer was lost took it away), or the site no longer has
// that archive (deleted there meanwhile), the file is gone, as the deletion
// asked, and the result's code is 0. Should that view fail otherwise, the
// outcome is unknown.
#pragma once

#include <string>

#include "server/tasks/Task.h"

class DelPartionTask : public Task {
 public:
  // file_name: the part's server file name.
  DelPartionTask(HWND window, qint64 aid, const std::string& file_name,
                 bool look_when_refused = false);

  // What the deletion was asked for (read by the receiver of its answer).
  qint64 aid() const { return aid_; }
  const std::string& file_name() const { return file_name_; }

 protected:
  void Run() override;

 private:
  // After a refusal: whether the site's archive still holds the file; on
  // false with `known` false the view failed.
  bool StillThere(const std::string& access_key, bool* known);

  const qint64 aid_;
  const std::string file_name_;
  const bool look_when_refused_;
};
