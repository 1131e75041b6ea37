// Sends a new order of an archive's parts (for a local copy, then submits
// its site archive when that was never submitted); answers with message
// 1045.
#pragma once

#include <QtGlobal>

#include <string>

#include "server/tasks/Task.h"

class ModifyVideoIndexTask : public Task {
 public:
  // The order of the local archive's parts as the archive store holds it,
  // sent for the archive's server id.
  ModifyVideoIndexTask(HWND window, qint64 local_archive_id);
  // The given order list ([{"fn", "index"}, ...]) for the archive aid. The
  // access key is the current member's, taken now: the order is theirs
  // even when it runs after a log-out and another member's log-in (the
  // task may wait for a free worker meanwhile).
  ModifyVideoIndexTask(HWND window, qint64 aid, const std::string& orders);

 protected:
  void Run() override;

 private:
  // A local copy's order is the last of its commit: its success takes the
  // copy off the uploading page. The site's archive the copy is of may
  // never have been submitted (the local archive whose commit added it was
  // deleted before its submission, and the user worked on the archive on
  // the submitted page, which lists it): it is submitted after the order
  // then, so that what the user committed does not stay a draft no one
  // sees. Views the archive: false when the view failed (nothing is sent
  // then), else *submit says whether the archive is to be submitted.
  bool NeedsSubmission(const std::string& access_key, bool* submit);

  const bool from_store_;
  const qint64 local_archive_id_;
  qint64 aid_;
  const std::string orders_;
  // The given order's key (empty for a local copy's order, which takes
  // the key current when it runs).
  const std::string access_key_;
};
