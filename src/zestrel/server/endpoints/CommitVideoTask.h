// Commits a new archive: uploads its cover when it has a local picture,
// adds the archive, then submits it for review. Answers with message 1026.
//
// An archive reaches the site once. When the site added the archive before
// but its submission did not go through (submitInfo::added_aid), that
// archive is gone on with. When an earlier commit's outcome is unknown
// (submitInfo::outcome_unknown: no answer came), the member's archives of
// the titles those commits sent are looked for first; one that holds any
// of the files they sent or the archive has now (server file names) is the
// one a commit added, and it is gone on with instead of adding another.
// The member may have retitled that archive on the site since: when no
// archive of those titles holds such a file, the member's newest archives
// (a bounded number of list pages) are looked through for one. Should a
// request of the look-up fail, or the search of a title not end (a page
// that lists only archives listed before, more pages than a bound), nothing
// is added and the outcome stays unknown.
//
// An add the site answers with success but no usable aid (none, not a
// number, 0) leaves the outcome unknown as well, and nothing is submitted.
// Without the login's key nothing is sent: the answer is a failure that
// keeps what the record knew of the site's archive.
//
// Going on with an archive the site holds brings it to what the record
// holds now before it is submitted: its parts (added, retitled, deleted when
// a commit of it sent them and the record no longer has them, put in
// order), then its texts and cover through the archive edit. Any failed
// step ends the commit before the submission, with the aid in the answer.
// An archive the site shows as submitted already is not submitted again.
// One the site no longer holds (deleted there) ends the commit with
// TaskResult::site_archive_gone and nothing added: the receiver forgets it
// and commits anew.
#pragma once

#include <optional>
#include <set>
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

  enum class Found { kYes, kNo, kUnknown };
  // Looks among the member's archives of the sent titles, then among the
  // newest ones, for the one an earlier commit added; its aid goes into aid.
  Found LookUp(const std::string& access_key, qint64* aid);
  const submitInfo& Info() const { return info_; }

 private:
  // The same among the archives of one title, for one holding any of files.
  Found LookUpTitle(const std::string& access_key, const std::string& title,
                    const std::set<std::string>& files, std::set<qint64>* viewed,
                    qint64* aid);
  // The same among the member's newest archives, whatever their titles.
  Found LookUpNewest(const std::string& access_key, const std::set<std::string>& files,
                     std::set<qint64>* viewed, qint64* aid);
  // Whether the site's archive candidate holds any of files, by its view;
  // kNo without a request for one in viewed (which it joins).
  Found HoldsAny(const std::string& access_key, qint64 candidate,
                 const std::set<std::string>& files, std::set<qint64>* viewed);
  // Brings the site's archive aid to the record; 0 when it holds it now,
  // else the failed step's code. *submitted: whether the site shows the
  // archive submitted; *gone: the site says it holds no such archive.
  int CatchUp(const std::string& access_key, qint64 aid, bool* submitted, bool* gone);

  submitInfo info_;
};
