// The site's side of the state-machine test: picks (from the seed) what
// the site does with the client's requests now: hold a path's answers, let
// the oldest held request go or one out of order, refuse it with an error
// code, break its connection before the site acts on it, or act on it and
// lose the answer (as when the client's waiting times out), or stop
// holding a path; or fail the next block of an upload, refuse or lose the
// next request to a path; or the member changes an archive on the site's
// web pages.
#pragma once

#include <string>
#include <vector>

class ExploreChecks;
class ExploreWorld;

class ExploreSiteAnswers {
 public:
  ExploreSiteAnswers(ExploreWorld& world, ExploreChecks& checks);

  // Takes one answer step; false when none is possible now.
  bool Act();
  // Stops holding anything and lets every held request go (the end of a
  // run).
  void OpenAll();
  // Whether any request waits now.
  bool AnyWaiting() const;

  // The paths the site may hold.
  static const std::vector<std::string>& Paths();

 private:
  bool Hold();
  bool Unhold();
  // Lets a waiting request go: its place among the waiting ones (0: the
  // oldest, -1: any but the oldest) and how it is answered.
  bool Let(int place, int outcome);
  // The next block upload fails (an error answer or a broken connection).
  bool FailNextBlock();
  // The next request to a path (mostly a commit's) is refused, or acted on
  // with its answer lost, without being held first.
  bool SpoilNext(bool refuse);
  // The member changes one of their submitted archives on the site's own
  // pages: deletes it, retitles it, deletes or retitles a part.
  bool WebChange();
  // While a commit's outcome is unknown (the site added the archive, the
  // answer was lost), the member goes on elsewhere: retitles that archive
  // on the web, or submits many other archives from another device, after
  // which it is no longer among their newest.
  bool ElsewhereAfterUnknown();
  // The member deletes on the web an archive the site added for a local
  // archive that keeps its aid (its submission failed), and the site holds
  // the adds that follow: the next commit of it meets the archive gone.
  bool DeleteKeptOnWeb();

  ExploreWorld& world_;
  ExploreChecks& checks_;
  int typed_ = 0;
};
