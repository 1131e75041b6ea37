// Takes back from the site an archive the user deleted before it was
// committed, when an earlier commit of it may have reached the site: the
// site added it and only its submission failed (submitInfo::added_aid), or
// no answer said what became of the commit (submitInfo::outcome_unknown:
// the archive is looked for as the next commit would). What is found is
// deleted on the site, so that no archive the user deleted stays there or
// goes out for review later. Answers with WM_TASK_WITHDRAW_ARCHIVE: code 0
// when nothing stays on the site, else the code of the step that failed
// (the look-up or the deletion), so that the user can be told. A site's
// archive holding a file its commits did not send (put there on the
// submitted page, or by another client) is not deleted: the answer's code
// is then -1 as well. An archive found by looking it up is named to the
// window (WM_TASK_WITHDRAWAL_FOUND) before the task looks at its files; one
// the window keeps (a file was given to it meanwhile) stays, code -1 too.
#pragma once

#include <string>

#include "server/endpoints/CommitVideoTask.h"

class WithdrawArchiveTask : public CommitVideoTask {
 public:
  // The access key is the member's who deleted the archive, taken now.
  WithdrawArchiveTask(HWND window, const submitInfo& info, const std::string& access_key);

  // Whether an archive with this record may be on the site.
  static bool MayBeOnSite(const submitInfo& info);

 protected:
  void Run() override;

 private:
  // Finds and deletes the site's archive; the code for the answer.
  int Withdraw();

  std::string access_key_;
};
