#include "ExploreSiteAnswers.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>

#include "ExploreAction.h"
#include "ExploreChecks.h"
#include "ExploreWorld.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeUploads.h"
#include "foundation/ArchiveStore.h"
#include "foundation/HeldArchives.h"
#include "lists/UiUploadedPanel.h"
#include "shell/UiMainWindow.h"

namespace {

using Outcome = FakeReplyGate::Outcome;

// Gives the phrase that goes between "site:" and "the oldest request to <path>" in the note. For
// example: "site: answers the oldest request to /api/archive/add".
const char* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::kAnswer:
      return "answers";
    case Outcome::kRefuse:
      return "refuses (error code)";
    case Outcome::kDrop:
      return "breaks the transfer of";
    case Outcome::kLoseAnswer:
      return "acts on, and the client times out waiting for the answer of,";
  }
  // Reached only for a value outside the four listed outcomes.
  return "";
}

// A local archive of the store's member whose last commit's outcome is
// unknown (no aid came back, the commit is not on its way again), and the
// site's archive of the member that holds a file that commit sent.
struct UnknownOutcome {
  ugcInfo local;
  FakeArchiveState::Archive site;
};

// Empty without a window or a store member. For each local archive whose commit outcome is
// unknown, with no site aid, not on the site and not held, it takes the first site archive of the
// member that holds any file the commit sent. That gives at most one entry per local archive.
std::vector<UnknownOutcome> UnknownOutcomes(ExploreWorld& world) {
  std::vector<UnknownOutcome> found;
  const ExploreMember* member = world.StoreMember();
  if (!world.Window() || !member) return found;
  // Owner keys have the form "mid:<mid>", for example "mid:7". The `owner_key.c_str() + 4`
  // elsewhere skips that prefix.
  const std::string owner = "mid:" + std::to_string(member->mid);
  const std::vector<FakeArchiveState::Archive> all = FakeArchiveState::Of(world.Site()).All();
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo()) {
    const ugcInfo& local = entry.second;
    if (!local.commit_outcome_unknown || ugcInfo::IsSiteAid(local.added_aid) ||
        local.IsOnSite() || HeldArchives::Contains(entry.first))
      continue;
    for (const FakeArchiveState::Archive& archive : all) {
      bool holds = false;
      for (const FakeArchiveState::Part& part : archive.parts)
        holds |= std::find(local.sent_files.begin(), local.sent_files.end(), part.filename) !=
                 local.sent_files.end();
      if (archive.owner_key != owner || !holds) continue;
      found.push_back({local, archive});
      break;
    }
  }
  return found;
}

// The site's archives of the store's member that a local archive keeps
// the aid of (added by an earlier commit whose submission failed).
std::vector<FakeArchiveState::Archive> KeptOnSite(ExploreWorld& world) {
  // Matches by the aid a local archive keeps, not by files. Every matching site archive is added,
  // without stopping at the first.
  std::vector<FakeArchiveState::Archive> found;
  const ExploreMember* member = world.StoreMember();
  if (!world.Window() || !member) return found;
  const std::string owner = "mid:" + std::to_string(member->mid);
  const std::vector<FakeArchiveState::Archive> all = FakeArchiveState::Of(world.Site()).All();
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo()) {
    const ugcInfo& local = entry.second;
    if (!ugcInfo::IsSiteAid(local.added_aid) || local.IsOnSite() ||
        HeldArchives::Contains(entry.first))
      continue;
    for (const FakeArchiveState::Archive& archive : all)
      if (archive.owner_key == owner && archive.aid == local.added_aid) found.push_back(archive);
  }
  return found;
}

}  // namespace

ExploreSiteAnswers::ExploreSiteAnswers(ExploreWorld& world, ExploreChecks& checks)
    : world_(world), checks_(checks) {}

// The order matters: `Hold`, `Unhold` and `Let` pick from lists built in this order by index, so
// reordering changes what a given seed does.
const std::vector<std::string>& ExploreSiteAnswers::Paths() {
  static const std::vector<std::string> paths = {
      "/api/archive/add",         "/api/archive/submit",    "/api/archive/edit",
      "/api/archive/updateIndex", "/api/archive/video/add", "/api/archive/video/edit",
      "/api/archive/video/del",   "/api/archive/del",       "/get_vupload_url",
      "/api/archive/view",        "/api/archive/all",       "/api/atp/all",
  };
  return paths;
}

bool ExploreSiteAnswers::AnyWaiting() const {
  // Counts requests waiting on every path, not only on the paths held now.
  return FakeReplyGate::Of(world_.Site()).WaitingTotal() > 0;
}

bool ExploreSiteAnswers::Act() {
  // Builds an action that releases at a fixed place (0 is the oldest, -1 is any other) with a
  // fixed outcome. The outcome is passed on as an int because `Let` takes one.
  const auto let = [this](int place, Outcome outcome) {
    return [this, place, outcome] { return Let(place, static_cast<int>(outcome)); };
  };
  // The last two weights drop to 0 when their helper finds no target. Both helpers are evaluated
  // on every call, whichever action is picked.
  return TakeOneOf(world_, {
                               {"site hold", 6, [this] { return Hold(); }},
                               {"site unhold", 3, [this] { return Unhold(); }},
                               {"site answer", 8, let(0, Outcome::kAnswer)},
                               {"site answer out of order", 3, let(-1, Outcome::kAnswer)},
                               {"site refuse", 3, let(0, Outcome::kRefuse)},
                               {"site break", 2, let(0, Outcome::kDrop)},
                               {"site time out", 3, let(0, Outcome::kLoseAnswer)},
                               {"site fail block", 1, [this] { return FailNextBlock(); }},
                               {"site refuse next", 2, [this] { return SpoilNext(true); }},
                               {"site lose next", 2, [this] { return SpoilNext(false); }},
                               {"site web change", 2, [this] { return WebChange(); }},
                               {"site elsewhere after unknown outcome",
                                UnknownOutcomes(world_).empty() ? 0 : 6,
                                [this] { return ElsewhereAfterUnknown(); }},
                               {"site web deletion of a kept archive",
                                KeptOnSite(world_).empty() ? 0 : 3,
                                [this] { return DeleteKeptOnWeb(); }},
                           });
}

bool ExploreSiteAnswers::Hold() {
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  int held = 0;
  for (const std::string& path : Paths()) held += gate.IsHeld(path) ? 1 : 0;
  // At most three paths are held at once.
  if (held >= 3) return false;
  // EXPLORE_PATHS (paths separated by ",") narrows the paths held.
  std::vector<std::string> paths;
  const char* only = std::getenv("EXPLORE_PATHS");
  // Wrapping the list in commas makes the search match whole entries only. For example,
  // ",/api/archive/add," does not contain ",/api/archive/video/add,".
  const std::string list = std::string(",") + (only ? only : "") + ",";
  // The requests of a commit twice as often.
  static const std::set<std::string> kCommit = {"/api/archive/add", "/api/archive/submit",
                                                "/api/archive/edit", "/api/archive/video/add",
                                                "/api/archive/updateIndex"};
  // With a local copy in the store (or archives on the site to make one
  // of), the additions of its files more often: its part order waits for
  // them all.
  bool copy = false;
  // True if any local archive is on the site, or the member has a submitted archive on the site.
  if (world_.Window() && world_.StoreMember()) {
    for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo())
      copy |= entry.second.IsOnSite();
    for (const FakeArchiveState::Archive& archive : FakeArchiveState::Of(world_.Site()).All())
      copy |= archive.mid == world_.StoreMember()->mid && archive.submitted;
  }
  // Checks the window and the current member before asking the panel.
  const bool details = world_.Window() && world_.Current() &&
                       world_.Window()->UploadedPanel()->IsDetailShown();
  // Each path's weight is its number of entries. For example, with `copy` set,
  // "/api/archive/video/add" gets 1 + 1 (a commit request) + 3 = 5, and "/api/archive/view" with
  // details shown gets 1 + 3 = 4.
  for (const std::string& path : Paths()) {
    // An EXPLORE_PATHS that is set but empty narrows nothing.
    if (only && *only && list.find("," + path + ",") == std::string::npos) continue;
    paths.push_back(path);
    if (kCommit.count(path)) paths.push_back(path);
    if (copy && path == "/api/archive/video/add") paths.insert(paths.end(), 3, path);
    // With an archive shown on the submitted page, its views more often:
    // a reload held there meets the user's changes of its parts.
    if (details && path == "/api/archive/view") paths.insert(paths.end(), 3, path);
  }
  // Empty only when EXPLORE_PATHS names none of the paths.
  if (paths.empty()) return false;
  const std::string& path = paths[world_.Pick(static_cast<int>(paths.size()))];
  // Held paths keep their weight in the pick, and picking one ends the action with false instead
  // of picking again.
  if (gate.IsHeld(path)) return false;
  world_.Note("site: hold the answers to " + path);
  gate.Hold(path);
  return true;
}

bool ExploreSiteAnswers::Unhold() {
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  std::vector<std::string> held;
  for (const std::string& path : Paths())
    if (gate.IsHeld(path)) held.push_back(path);
  if (held.empty()) return false;
  const std::string& path = held[world_.Pick(static_cast<int>(held.size()))];
  // Requests already waiting stay in the gate.
  world_.Note("site: stop holding " + path + " (the requests waiting stay)");
  gate.Unhold(path);
  return true;
}

bool ExploreSiteAnswers::Let(int place, int outcome) {
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  std::vector<std::string> waiting;
  for (const std::string& path : Paths())
    if (gate.Waiting(path) > static_cast<std::size_t>(place < 0 ? 1 : 0)) waiting.push_back(path);
  if (waiting.empty()) return false;
  const std::string& path = waiting[world_.Pick(static_cast<int>(waiting.size()))];
  // For place -1 with 3 waiting, `Pick(2)` gives 0 or 1, so n is 1 or 2 and never the oldest. The
  // note counts from 1: n = 2 reads "waiting no. 3".
  const std::size_t n =
      place >= 0
          ? static_cast<std::size_t>(place)
          : 1 + static_cast<std::size_t>(world_.Pick(static_cast<int>(gate.Waiting(path)) - 1));
  const auto how = static_cast<Outcome>(outcome);
  world_.Note("site: " + std::string(OutcomeText(how)) + " the " +
              (n == 0 ? std::string("oldest") : "waiting no. " + std::to_string(n + 1)) +
              " request to " + path);
  // The mark and the checks are told of the loss or refusal before the gate releases the request.
  if (how == Outcome::kLoseAnswer || how == Outcome::kDrop) {
    world_.Mark("answer lost before");
    checks_.AnswerLost(path);
  }
  if (how == Outcome::kRefuse) {
    world_.Mark("refused before");
    checks_.SiteRefused();
  }
  gate.Release(path, n, how);
  return true;
}

bool ExploreSiteAnswers::FailNextBlock() {
  const bool drop = world_.Chance(50);
  world_.Note(std::string("site: the next block upload ") +
              (drop ? "breaks its connection" : "fails (500)"));
  // `exchange(true)` returns false only on its first call. Only the first upload attempt after
  // this gets the fault; later attempts get a default answer. The flag is shared, so every copy of
  // the policy sees the same flag.
  auto used = std::make_shared<std::atomic<bool>>(false);
  FakeUploads::Of(world_.Site()).SetPolicy([used, drop](const UploadAttempt&) {
    UploadAnswer answer;
    if (!used->exchange(true)) answer.fault = drop ? UploadFault::kDrop : UploadFault::kFail;
    return answer;
  });
  return true;
}

bool ExploreSiteAnswers::SpoilNext(bool refuse) {
  // Mostly the requests of a commit.
  static const char* const kPaths[] = {"/api/archive/submit", "/api/archive/submit",
                                       "/api/archive/add",    "/api/archive/add",
                                       "/api/archive/edit",   "/api/archive/video/add",
                                       "/api/archive/updateIndex"};
  const std::string path = kPaths[world_.Pick(static_cast<int>(std::size(kPaths)))];
  FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  world_.Note("site: the next request to " + path +
              (refuse ? " is refused (error code)" : " is acted on and its answer lost"));
  if (refuse) {
    site.InjectReply(path, R"({"code":21099,"message":"refused by the site"})");
    world_.Mark("refused before");
    checks_.SiteRefused();
  } else {
    // An add now and then is acted on and answered with a success that
    // names no archive the client can ask about (no aid, not a number, 0):
    // its outcome is as unknown as that of a lost answer.
    if (path == "/api/archive/add" && world_.Chance(40)) {
      static const char* const kAidless[] = {R"({"code":0,"data":{}})",
                                             R"({"code":0,"data":{"aid":"abc"}})",
                                             R"({"code":0,"data":{"aid":"0"}})"};
      const std::string reply = kAidless[world_.Pick(static_cast<int>(std::size(kAidless)))];
      world_.AddToNote(" - no: acted on and answered " + reply);
      site.AnswerInstead(path, reply);
    } else {
      // The request is acted on and its answer is dropped.
      site.DropReply(path);
    }
    world_.Mark("answer lost before");
    // Unlike `Let`, no path is passed here.
    checks_.AnswerLost();
  }
  return true;
}

bool ExploreSiteAnswers::WebChange() {
  FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  // A submitted archive of a member's, mostly of the one logged in.
  const ExploreMember* current = world_.Current();
  std::vector<FakeArchiveState::Archive> mine;
  std::vector<FakeArchiveState::Archive> all;
  for (const FakeArchiveState::Archive& archive : site.All()) {
    // `+ 4` skips "mid:". Archives of members the world does not know are left out.
    if (!archive.submitted || !ExploreWorld::MemberOf(std::atoi(archive.owner_key.c_str() + 4)))
      continue;
    all.push_back(archive);
    if (current && archive.owner_key == "mid:" + std::to_string(current->mid))
      mine.push_back(archive);
  }
  // With the current member's archives present, 80 in 100 picks come from them, the rest from
  // everyone's.
  const std::vector<FakeArchiveState::Archive>& from = !mine.empty() && world_.Chance(80) ? mine : all;
  if (from.empty()) return false;
  // Taken by value, because the site's copy is changed or removed below while its old title and
  // parts are still needed.
  const FakeArchiveState::Archive archive = from[world_.Pick(static_cast<int>(from.size()))];
  const ExploreMember* owner = ExploreWorld::MemberOf(std::atoi(archive.owner_key.c_str() + 4));
  const std::string name = "archive " + std::to_string(archive.aid) + " '" + archive.title + "'";
  std::vector<std::string> removed;
  // 0 deletes the archive, 1 retitles it, 2 deletes a part, 3 retitles a part.
  switch (world_.Pick(4)) {
    case 0: {
      world_.Note("site: member " + std::to_string(owner->mid) + " deletes " + name +
                  " on the web");
      for (const FakeArchiveState::Part& part : archive.parts) removed.push_back(part.filename);
      site.RemoveArchive(archive.aid);
      break;
    }
    case 1: {
      // `typed_` counts up over the run, so the titles differ. For tag "a" the titles are "a_w1",
      // then "a_w2".
      const std::string title = owner->Tag() + "_w" + std::to_string(++typed_);
      world_.Note("site: member " + std::to_string(owner->mid) + " retitles " + name + " '" +
                  title + "' on the web");
      site.ChangeArchive(archive.aid, [&](FakeArchiveState::Archive& a) { a.title = title; });
      break;
    }
    case 2: {
      // Needs at least two parts, so the archive keeps one. Otherwise the action ends with false,
      // before any note or check.
      if (archive.parts.size() < 2) return false;
      const FakeArchiveState::Part part =
          archive.parts[world_.Pick(static_cast<int>(archive.parts.size()))];
      world_.Note("site: member " + std::to_string(owner->mid) + " deletes the part " +
                  part.filename + " of " + name + " on the web");
      removed.push_back(part.filename);
      site.ChangeArchive(archive.aid, [&](FakeArchiveState::Archive& a) {
        a.parts.erase(std::remove_if(a.parts.begin(), a.parts.end(),
                                     [&](const FakeArchiveState::Part& p) {
                                       return p.filename == part.filename;
                                     }),
                      a.parts.end());
      });
      break;
    }
    default: {
      if (archive.parts.empty()) return false;
      const FakeArchiveState::Part part =
          archive.parts[world_.Pick(static_cast<int>(archive.parts.size()))];
      const std::string title = owner->Tag() + "_wp" + std::to_string(++typed_);
      world_.Note("site: member " + std::to_string(owner->mid) + " retitles the part " +
                  part.filename + " of " + name + " '" + title + "' on the web");
      site.ChangeArchive(archive.aid, [&](FakeArchiveState::Archive& a) {
        for (FakeArchiveState::Part& p : a.parts)
          if (p.filename == part.filename) p.eptitle = title;
      });
      break;
    }
  }
  world_.Mark("web change before");
  // Passes the title from before the change, and the files removed; retitles remove none.
  checks_.WebChanged(archive.aid, removed, owner->mid, archive.title);
  return true;
}

bool ExploreSiteAnswers::ElsewhereAfterUnknown() {
  const std::vector<UnknownOutcome> found = UnknownOutcomes(world_);
  if (found.empty()) return false;
  const UnknownOutcome& unknown = found[world_.Pick(static_cast<int>(found.size()))];
  const FakeArchiveState::Archive& archive = unknown.site;
  // An owner key naming no known member ends the action with false.
  const ExploreMember* owner = ExploreWorld::MemberOf(std::atoi(archive.owner_key.c_str() + 4));
  if (!owner) return false;
  FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  // Counts the member's archives with a larger aid than this one.
  int newer = 0;
  for (const FakeArchiveState::Archive& other : site.All())
    newer += other.owner_key == archive.owner_key && other.aid > archive.aid ? 1 : 0;
  // Each alone leaves the archive to be found by the next commit: retitled,
  // by its files among the member's newest archives; deep in the list, by a
  // title a commit sent. Both at once would hide it.
  constexpr int kMany = 25;  // more than two pages of the member's archives
  const bool sent_title = std::find(unknown.local.sent_titles.begin(),
                                    unknown.local.sent_titles.end(),
                                    archive.title) != unknown.local.sent_titles.end();
  // True while the archive is among the member's 2*12 newest. newer = 22 gives 23 < 24, so it may
  // be retitled; newer = 23 does not.
  const bool may_retitle = newer + 1 < 2 * 12;
  if (!sent_title && !may_retitle) return false;
  const std::string name = "archive " + std::to_string(archive.aid) + " '" + archive.title + "'";
  // With both possible, a coin decides; with only retitling possible, it is always taken.
  if (may_retitle && (!sent_title || world_.Chance(50))) {
    const std::string title = owner->Tag() + "_w" + std::to_string(++typed_);
    world_.Note("site: member " + std::to_string(owner->mid) + " retitles " + name + " '" + title +
                "' on the web (a commit of it had no answer)");
    site.ChangeArchive(archive.aid, [&](FakeArchiveState::Archive& a) { a.title = title; });
    world_.Mark("web change before");
    checks_.WebChanged(archive.aid, {}, owner->mid, archive.title);
    return true;
  }
  // They push the member's other archives down too: one that another
  // commit of unknown outcome added and the member retitled would be hidden
  // in the same way, so then none are submitted.
  const std::vector<FakeArchiveState::Archive> on_site = site.All();
  // Looks for another archive, from a commit of unknown outcome, found by its files but carrying a
  // title that commit did not send. With `kMany` at 25 the sum in the test below is at least 26,
  // never under 24, so any such archive ends the action with false.
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo()) {
    const ugcInfo& local = entry.second;
    if (!local.commit_outcome_unknown || ugcInfo::IsSiteAid(local.added_aid) || local.IsOnSite())
      continue;
    for (const FakeArchiveState::Archive& other : on_site) {
      if (other.owner_key != archive.owner_key || other.aid == archive.aid) continue;
      bool holds = false;
      for (const FakeArchiveState::Part& part : other.parts)
        holds |= std::find(local.sent_files.begin(), local.sent_files.end(), part.filename) !=
                 local.sent_files.end();
      if (!holds || std::find(local.sent_titles.begin(), local.sent_titles.end(), other.title) !=
                        local.sent_titles.end())
        continue;
      int newer_than_other = 0;
      for (const FakeArchiveState::Archive& more : on_site)
        newer_than_other += more.owner_key == other.owner_key && more.aid > other.aid ? 1 : 0;
      if (newer_than_other + kMany + 1 >= 2 * 12) return false;
    }
  }
  world_.Note("site: member " + std::to_string(owner->mid) + " submits " + std::to_string(kMany) +
              " archives from elsewhere (a commit of " + name + " had no answer)");
  // Each archive gets its own number from `typed_`, so file names, titles and cids differ from all
  // earlier ones. The bytes are preloaded so the site holds each file.
  for (int i = 0; i < kMany; ++i) {
    const std::string n = std::to_string(++typed_);
    FakeArchiveState::Part part;
    part.filename = "elsewhere_" + owner->Tag() + "_" + n + ".mp4";
    part.eptitle = owner->Tag() + "_ep" + n;
    part.cid = 800000 + typed_;
    const std::string bytes = "bytes of " + part.filename;
    FakeUploads::Of(world_.Site()).Preload(part.filename, bytes,
                                          static_cast<long long>(bytes.size()));
    FakeArchiveState::Archive made;
    made.owner_key = archive.owner_key;
    made.mid = owner->mid;
    made.title = owner->Tag() + "_e" + n;
    made.tags = owner->Tag() + "e";
    made.description = owner->Tag() + " elsewhere";
    made.type_id = archive.type_id;
    made.copyright = archive.copyright;
    made.submitted = true;
    made.parts.push_back(part);
    site.AddArchive(made);
  }
  world_.Mark("many archives elsewhere");
  // Now and then the site's search of that title breaks too: the look-up
  // of the next commit meets pages without end (the same page again, or
  // new ones), and is to fail, not to page on and then, the archive not
  // among the member's newest, add it anew.
  if (world_.Chance(50)) {
    const bool repeat = world_.Chance(50);
    world_.AddToNote(std::string("; the site's search of '") + archive.title +
                     "' breaks: it gives " +
                     (repeat ? "the same page again" : "new pages") + " without end");
    site.BreakSearch(archive.title, repeat, 30);
    world_.Mark("broken search");
  }
  return true;
}

// Removes a site archive whose aid a local archive keeps. It then holds "/api/archive/add" unless
// that is held already, so the note names the hold only when it is new.
bool ExploreSiteAnswers::DeleteKeptOnWeb() {
  const std::vector<FakeArchiveState::Archive> found = KeptOnSite(world_);
  if (found.empty()) return false;
  const FakeArchiveState::Archive archive = found[world_.Pick(static_cast<int>(found.size()))];
  const ExploreMember* owner = ExploreWorld::MemberOf(std::atoi(archive.owner_key.c_str() + 4));
  if (!owner) return false;
  world_.Note("site: member " + std::to_string(owner->mid) + " deletes archive " +
              std::to_string(archive.aid) + " '" + archive.title +
              "' on the web (a local archive keeps its aid)");
  std::vector<std::string> removed;
  for (const FakeArchiveState::Part& part : archive.parts) removed.push_back(part.filename);
  FakeArchiveState::Of(world_.Site()).RemoveArchive(archive.aid);
  world_.Mark("web change before");
  checks_.WebChanged(archive.aid, removed, owner->mid, archive.title);
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  if (!gate.IsHeld("/api/archive/add")) {
    world_.AddToNote("; the site holds the answers to /api/archive/add");
    gate.Hold("/api/archive/add");
  }
  return true;
}

// Opens every path in `Paths`. Paths outside that list are left as they are.
void ExploreSiteAnswers::OpenAll() {
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  for (const std::string& path : Paths()) gate.Open(path);
}
