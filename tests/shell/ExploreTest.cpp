// The state-machine test over the real main window and the stand-in site:
// seeded runs of user actions and site answers with the checks of
// ExploreChecks after every step.
//
// FixedSeeds runs the same seeds every time (`make test`). NewSeeds runs
// only when EXPLORE_SEEDS or EXPLORE_SEED is set (`make test-explore`):
//   EXPLORE_SEEDS      that many new seeds, from EXPLORE_START (else from the
//                      time), every EXPLORE_STRIDE-th (programs share them);
//                      EXPLORE_STEPS steps each. Each failure is shortened
//                      (EXPLORE_SHRINK=0: not) and printed with its seed, its
//                      steps and the way to replay it.
//   EXPLORE_FIXED_PART "i/n": first the fixed seeds i, i+n, ... of the list
//                      (FixedSeeds: only those; `make test` runs the shares
//                      as tests of their own).
//   EXPLORE_FIRST=1    stop at the first failure (the mutant runs).
//   EXPLORE_SKIP       new seeds left out (numbers and ranges, "5,9-12"):
//                      those that fail without a mutant, so that a mutant
//                      run is not stopped by a fault of the unchanged code.
//   EXPLORE_SEED       replays one seed, printing its steps as they are
//                      taken; EXPLORE_KEEP (numbers and ranges: "3,5,9-12")
//                      takes only those steps of it.
// At the end a long run prints how often each action met each kind of state
// (lines "explore-reach:", added up by scripts/explore.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExploreRun.h"
#include "ExploreWorld.h"

namespace {

// The sanitizer build, slower, runs a part of the seeds; the others run
// them all.
constexpr int kFixedSeedCount = kExploreSlowdown > 1 ? 4 : 1 << 30;
constexpr int kSteps = 40;
// Runs a shortening may take, and its time.
constexpr int kShrinkRuns = 160;
constexpr double kShrinkSeconds = 600;

// Seeds that run clean; a seed that finds a fault stays out until it is
// fixed. Together they catch faults of tests/mutants/ (make test-mutants):
// 01 (seed 14), 03 and 06 (seed 5), 07 (seed 1), 13 (seed 21); the last
// ones were added for faults the others miss: an archive an earlier commit
// added left on the site when its local archive is deleted (900014), a
// member's answer taken by the next login (900016), a replaced file not
// written at once (900012), a menu on a row covered while rows slide acting
// on another row (3510073), a part order still sliding lost when the
// client is left (3502000, 45 steps; only when the slide, which runs in
// real time, outlasts the step before the leave); 14 (seed 11); a part
// order set on the submitted page for the archive an earlier commit added,
// put back by that archive's next commit (3123029); a part order made on
// the submitted page, lost when the client is left while the rows still
// slide (4300019); a commit's answer cut by a kill between its database
// writes, the archive then added a second time (900017); a withdrawal cut
// by a kill, not taken up as the client starts again (900007); a local
// copy's edit left owed after its answer (7400003); a part deleted from a
// copy whose editor is open, the order it owes not noted, then a kill
// (7400020); a kept aid's archive gone from the site added anew without its
// aid forgotten, cut by a kill, then committed again (7300029); a part
// deleted on the submitted page while the archive's local copy waits for a
// file, kept in that copy (7710069); a part order set there then, not
// taken by the copy, whose own order puts the old one back (7760058); the
// details of a copy's archive, opened while its part order waits, left in
// the old order once the site takes it (6700008); a part order sliding at
// the end (6600080); a commit of unknown outcome looked up by the files
// alone, its archive then added twice (6600076); a view asked while the
// user's order on the submitted page waits, shown as it comes (6810044); a
// local copy's refused edit that owes nothing, the copy then taken off the
// page by its order (6800037); a commit that went through forgetting the
// aid before its row left (6600058); the details of a kept aid's archive
// not asked again after its commit (6600102); a look-up that finds the
// archive only by the titles sent, the member having retitled it
// (6600090); a copy's file whose add went unanswered, deleted, left in
// the site's archive (6830047); a withdrawal cut by the client's end not
// taken up again (6600111); a copy's order owed by a part deleted under
// its open editor, not noted (6600051); an unconfirmed copy's editor left
// open at a leave, its typed title named by its order's card (6850022, 38
// steps); a file given on the submitted page for a part the local archive
// no longer holds, dropped without a word (9145015); a withdrawal cut by a
// kill not taken up again, early and without real-time slides (9131011);
// a file given on the submitted page to an archive whose deleted local
// archive's withdrawal waits, taken without a word (9180004); an edit on
// the submitted page kept out of the archive's local copy, whose editor
// then shows its old title (9186022); a local copy's edit putting back the
// cover it had, though the user gave the archive a new one on the
// submitted page (9188246); a part deletion on the submitted page the site
// refused, leaving the part out of the archive's local copy (900003, 80
// steps); a withdrawal that keeps its archive for a file given to it on
// the submitted page, that file's add refused, then a kill, the local
// copy listing the deleted archive's file (9920028; it found a fault of
// the test's own, which took that file's deletion for one undone, and
// catches 97 as well); a copy's file whose add's answer was lost, deleted
// at once, its withdrawal refused and the user told in that same step
// (9920096: a check that heard only later steps took the file left there
// for a fault; with no withdrawal sent, 27, it is caught in that step).
// Seeds of 80-step runs that reach a known fault the others miss, cut after the
// step that shows it: a file given on the submitted page for a part the local
// archive lacks (970022), the details kept in their old order after a copy's
// part order (970000), a copy's refused edit (980011), a page order numbered by
// the site's indexes (980042), a file deleted while its add is on its way, the
// client ended before the answer (970223), a page order taken only at its
// answer (970090), a file chosen for an archive a withdrawal found (970034), a
// local copy written before the file given for it, then a kill (970207);
// and in the end steps of 80: a file given for one of the parts the site
// numbered alike (970252).
// Also: a local copy of an archive never submitted (the local archive whose
// commit added it deleted, its withdrawal keeping the archive for a file given
// on the submitted page), leaving the page with the archive still a draft
// (970054, 51 steps); an archive retitled on the submitted page while its
// commit's outcome was unknown, then retitled here: the look-up, blind to the
// title sent there, added it anew (980132, 70 steps); a part whose add answer
// was lost, put back after the site refused its deletion on the submitted page,
// added again after a restart (9960016, 78 steps); a local copy's part back
// after the site refused its deletion on the submitted page, its add failed
// before, never added again (970309, 69 steps; now and then a slow answer
// turns its path elsewhere at step 53); a local copy's part retitled twice
// while the first edit waits at the site, which takes the older title last
// (970381, 75 steps); archives from elsewhere that pushed an archive the
// member had retitled, of another commit of unknown outcome, off the newest
// pages: a fault of the generator's own, hiding that archive from the next
// commit's look-up (970502, 75 steps; it then finds that archive among the
// newest by its files, and catches 25). A copy made on the submitted page,
// its editor left open at a leave (the edit it owes sent at the start), then
// given a file there and had it deleted at once: a copy still owing the edit
// the site took stays (9730005, 24 steps; catches 51, and 87 and 88 at its
// step 21). A part retitled twice on the submitted page while the site
// holds the first edit, then a logout and the other member's login before
// that edit's answer: the waiting edit goes with the other member's key
// (9700008, 65 steps; catches 114); a part deleted on the submitted page
// from the archive an earlier commit added, kept in that local archive
// (9700029, 14 steps; catches 22).
// A part deletion sent on the submitted page cut by a kill after the local
// copy lost the part, never sent again, the copy's order then refused for
// good (9440048, 49 steps; it caught 140 until the archive's local copy came
// to have a request on its way at its step 33, which holds the deletion back
// with a word: 140 wants another seed).
// A part order still sliding on the submitted page when the member logs
// out, sent once the slide ends with the next member's key (10000128, 37
// steps; catches 190); a local archive committed again while a part of the
// site's archive it goes on with is retitled on the submitted page, the
// older title taken last (10010069, 58 steps; catches 192); a local archive
// committed again while a part order on the submitted page still slides,
// the order then lost (10010384, 35 steps; catches 193); a local copy's
// edit refused after a logout and another member's login, the copy then
// leaving with a card naming the title the site refused (10010445, 42
// steps; catches 160).
// A local copy's part whose add went unanswered, deleted on the submitted
// page, the site refusing the deletion: the part back in the copy is never
// added again, the copy stays (1300014, 56 steps; catches 110 in most runs,
// now and then a slow answer lets it pass, as 970309 does); the same
// with a kill amid the writes that put the part back, which forget that
// its add's outcome is unknown, so that the client started again adds the
// file a second time (1300033, 14 steps; catches 107). A submitted part
// given a file, the editor of the copy made for it opened at once and
// closed unsubmitted once the file was added: the order that waited for it
// never sent (1300004, 76 steps; catches 85). (7400020 catches 53 again
// since a copy is checked once nothing waits for its own archive.)
// A local copy's file started while a part deletion sent on the submitted
// page waits at the site: the copy's part order went at once, without the
// part, and the site refused it (5300000, 76 steps; catches 120). A file
// given on the submitted page while a part deletion waits there, taken into
// a new local copy with the part still listed (5300018, 13 steps; catches
// 123).
// A part order made on the submitted page still sliding as the member logs
// out, the other member logging in before the slide ends: the order sent
// then with the other member's key (17000011, 10 steps; catches 190). A part
// deletion on the submitted page the site refused, the part back in the
// archive's local copy of six parts: two parts numbered alike after it, the
// copy's order scrambled (12000023, 13 steps; catches 121). A local copy's
// file whose add's answer was lost, deleted on the submitted page: the copy,
// left with the site's own parts, never sending its order (17000019, 24
// steps; catches 122). A submitted part given a file, the editor of the
// copy made for it opened at once and closed unsubmitted: the order that
// waited for it never sent (16000018, 23 steps; catches 85 again, 1300004
// no longer taking that path).
// A part order made on the submitted page held at the site while the user
// goes back to the list and opens the archive again: the view asked then
// lists the old order and is shown as it comes, over the order the site
// takes (14070018, 39 steps; catches 17, which 6810044 no longer reaches).
// A part deleted on the submitted page while the local archive an earlier
// commit added is committed again, whose commit takes the file out itself:
// the page's deletion, refused as the file is gone, puts the part back
// (2270027, 73 steps; catches 161). A page deletion whose transfer breaks,
// not gone on with (2270006, 21 steps; catches 162). A file kept to be
// taken back from an archive the member then deleted, kept past the login
// that sent it (2270004, 62 steps; catches 163).
// Two found faults of the test's own: a part order held at the site over
// a few steps ran into the client's time-out in real time, the site then
// taking the order the client had given up (10011281, 70 steps; the client's
// time-outs now lie beyond a run); a withdrawal's look-up held on the view
// of an archive a broken search listed, taken for a withdrawal never sent
// (1300066, 49 steps).
// Parts numbered anew on the uploading page (a deletion, a drag) kept
// their old numbers on disk until a row alone was written: two parts
// numbered alike, a copy's order then scrambled (18000080, 30 steps; catches
// 230; and 12000006, 47 steps, failing before both were fixed, though
// neither fault put back alone fails it).
// Since the steps changed, 10010069 (192), 5300000 (120), 1300014 (110),
// 1300033 (107), 14070018 (17) and 2270006 (162) no longer reach the fault
// named for them; they stay, as they run clean and reach other states.
// 600611 and 701076
// found a fault of their own with the generator before the steps had
// streams of their own.
const std::vector<std::uint64_t>& FixedSeeds() {
  static const std::vector<std::uint64_t> seeds = {
      1,  2,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17, 18, 19, 21,
      900014, 900016, 900012, 3510073, 600611, 701076, 3502000, 3123029, 4300019,
      900017, 900007, 7400003, 7400020, 7300029, 7710069, 7760058, 6700008,
      6600080, 6600076, 6810044, 6800037, 6600058, 6600102, 6600090,
      6830047, 6600111, 6600051, 6850022, 9145015, 9131011, 9180004, 9186022,
      9188246, 900003, 9920028, 9920096, 970022, 970000, 980011, 980042, 970223,
      970090, 970034, 970054, 980132, 9960016, 970252,
      970309, 970207, 970381, 970502, 9730005, 9700008, 9700029, 9440048,
      10000128, 10010069, 10010384, 1300014, 1300033, 1300004, 10010445,
      5300000, 5300018, 17000011, 12000023, 17000019,
      16000018, 14070018, 2270027, 2270006, 2270004,
      10011281, 1300066, 18000080, 12000006};
  return seeds;
}

// Fixed seeds that run another number of steps: the fault they catch
// shows after the 40th, or they end soon after it shows.
int FixedSteps(std::uint64_t seed) {
  static const std::map<std::uint64_t, int> kLonger = {
      {3502000, 45}, {6850022, 38}, {900003, 80}, {970022, 64}, {970000, 51},
      {980011, 52},  {980042, 52},  {970223, 17}, {970090, 12}, {970034, 64},
      {970054, 51},  {980132, 70},  {9960016, 78}, {970252, 80}, {970309, 69},
      {970207, 11}, {970381, 75}, {970502, 75}, {9730005, 24}, {9700008, 65},
      {9700029, 14}, {9440048, 49}, {10000128, 37}, {10010069, 58},
      {10010384, 35}, {1300014, 56}, {1300033, 14}, {1300004, 76},
      {10010445, 42}, {5300000, 76}, {5300018, 13}, {17000011, 10}, {12000023, 13},
      {17000019, 24}, {16000018, 23},
      {14070018, 39}, {2270027, 73}, {2270006, 21}, {2270004, 62},
      {10011281, 70}, {1300066, 49}, {18000080, 30}, {12000006, 47}};
  const auto longer = kLonger.find(seed);
  return longer == kLonger.end() ? kSteps : longer->second;
}

long long EnvNumber(const char* name, long long fallback) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  return std::atoll(value);
}

// "3,5,9-12" and back.
std::set<long long> ParseNumbers(const std::string& text) {
  std::set<long long> numbers;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item.empty()) continue;
    const std::size_t dash = item.find('-');
    const long long from = std::atoll(item.substr(0, dash).c_str());
    const long long to =
        dash == std::string::npos ? from : std::atoll(item.substr(dash + 1).c_str());
    for (long long i = from; i <= to; ++i) numbers.insert(i);
  }
  return numbers;
}

std::set<int> ParseSteps(const std::string& text) {
  std::set<int> steps;
  for (long long step : ParseNumbers(text)) steps.insert(static_cast<int>(step));
  return steps;
}

std::string StepsText(const std::set<int>& steps) {
  std::string out;
  for (auto it = steps.begin(); it != steps.end();) {
    int last = *it;
    auto next = std::next(it);
    while (next != steps.end() && *next == last + 1) last = *next++;
    out += (out.empty() ? "" : ",") + std::to_string(*it) +
           (last > *it ? "-" + std::to_string(last) : std::string());
    it = next;
  }
  return out;
}

std::string Report(std::uint64_t seed, int steps, const ExploreResult& result,
                   const std::set<int>* keep = nullptr) {
  std::string replay = "make test-explore SEED=" + std::to_string(seed);
  if (steps != kSteps || keep) replay += " STEPS=" + std::to_string(steps);
  if (keep) replay += " KEEP=" + StepsText(*keep);
  return "seed " + std::to_string(seed) + " failed at " + result.failure + "\nreplay: " + replay +
         "\nsteps:\n" + result.steps;
}

double Since(std::chrono::steady_clock::time_point begun) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
}

// Shortens a failing run: drops steps (delta debugging over the steps
// taken up to the failure) while a run without them still fails with the
// same kind of failure. Returns the steps kept; `shortest` gets its run.
std::set<int> Shrink(std::uint64_t seed, int steps, const ExploreResult& failed,
                     ExploreResult* shortest, int* runs) {
  std::vector<int> kept;
  const int last = std::min(failed.failed_step, LastExploreStep(steps));
  for (int i = kFirstExploreStep; i <= last; ++i) kept.push_back(i);
  *shortest = failed;
  *runs = 0;
  const auto begun = std::chrono::steady_clock::now();
  const auto fails = [&](const std::vector<int>& candidate) {
    const std::set<int> keep(candidate.begin(), candidate.end());
    ++*runs;
    ExploreResult result = RunExplore(seed, steps, false, &keep);
    if (result.ok || result.kind != failed.kind) return false;
    *shortest = result;
    return true;
  };
  // A run without steps after the failure first (the end still lets every
  // held answer go).
  if (failed.failed_step > LastExploreStep(steps) || !fails(kept)) {
    kept.clear();
    for (int i = kFirstExploreStep; i <= LastExploreStep(steps); ++i) kept.push_back(i);
    *shortest = failed;
  }
  std::size_t chunks = 2;
  while (kept.size() >= 2 && *runs < kShrinkRuns && Since(begun) < kShrinkSeconds) {
    const std::size_t size = (kept.size() + chunks - 1) / chunks;
    bool dropped = false;
    for (std::size_t start = 0; start < kept.size(); start += size) {
      std::vector<int> rest(kept.begin(), kept.begin() + static_cast<long>(start));
      rest.insert(rest.end(), kept.begin() + static_cast<long>(std::min(kept.size(), start + size)),
                  kept.end());
      if (!fails(rest)) continue;
      kept = rest;
      chunks = std::max<std::size_t>(chunks - 1, 2);
      dropped = true;
      break;
    }
    if (dropped) continue;
    if (chunks >= kept.size()) break;
    chunks = std::min(chunks * 2, kept.size());
  }
  // Only the steps up to the failure of the shortest run.
  std::set<int> keep;
  for (int step : kept)
    if (step <= shortest->failed_step) keep.insert(step);
  return keep;
}

TEST(ExploreTest, FixedSeeds) {
  const int count = static_cast<int>(EnvNumber("EXPLORE_FIXED_SEEDS", kFixedSeedCount));
  // A share of them ("i/n": i, i+n, ...), so that programs run side by
  // side; the runs mostly wait for the window and the site.
  int part = 0;
  int parts = 1;
  if (const char* share = std::getenv("EXPLORE_FIXED_PART"))
    if (std::sscanf(share, "%d/%d", &part, &parts) != 2 || parts < 1 || part < 0) {
      part = 0;
      parts = 1;
    }
  for (int i = part; i < count && i < static_cast<int>(FixedSeeds().size()); i += parts) {
    const std::uint64_t seed = FixedSeeds()[i];
    const ExploreResult result = RunExplore(seed, FixedSteps(seed));
    EXPECT_TRUE(result.ok) << Report(seed, FixedSteps(seed), result);
    if (!result.ok) break;
  }
}

TEST(ExploreTest, NewSeeds) {
  const long long replay = EnvNumber("EXPLORE_SEED", -1);
  const long long count = EnvNumber("EXPLORE_SEEDS", 0);
  const char* fixed_part = std::getenv("EXPLORE_FIXED_PART");
  if (replay < 0 && count <= 0 && !fixed_part)
    GTEST_SKIP() << "set EXPLORE_SEEDS or EXPLORE_SEED";
  const int steps = static_cast<int>(EnvNumber("EXPLORE_STEPS", kSteps));
  if (replay >= 0) {
    const char* keep_text = std::getenv("EXPLORE_KEEP");
    const std::set<int> keep = ParseSteps(keep_text ? keep_text : "");
    const std::set<int>* kept = keep.empty() ? nullptr : &keep;
    std::printf("seed %lld, %d steps%s%s:\n", replay, steps, kept ? ", only the steps " : "",
                kept ? StepsText(keep).c_str() : "");
    const ExploreResult result = RunExplore(static_cast<std::uint64_t>(replay), steps, true, kept);
    EXPECT_TRUE(result.ok) << Report(static_cast<std::uint64_t>(replay), steps, result, kept)
                           << "\nkind: " << result.kind;
    return;
  }
  const bool first_only = EnvNumber("EXPLORE_FIRST", 0) != 0;
  const bool shrink = !first_only && EnvNumber("EXPLORE_SHRINK", 1) != 0;
  // The seeds to run: a share of the fixed ones, then new ones.
  struct Seed {
    std::uint64_t seed;
    int steps;
    bool fixed;
  };
  std::vector<Seed> seeds;
  if (fixed_part) {
    int part = 0;
    int parts = 1;
    if (std::sscanf(fixed_part, "%d/%d", &part, &parts) == 2 && parts > 0)
      for (std::size_t i = static_cast<std::size_t>(part); i < FixedSeeds().size();
           i += static_cast<std::size_t>(parts))
        seeds.push_back({FixedSeeds()[i], FixedSteps(FixedSeeds()[i]), true});
  }
  const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  const long long start = EnvNumber("EXPLORE_START", now * 1000);
  // Several programs share the seeds: this one takes every stride-th.
  const long long stride = std::max(1LL, EnvNumber("EXPLORE_STRIDE", 1));
  const char* skip_text = std::getenv("EXPLORE_SKIP");
  const std::set<long long> skip = ParseNumbers(skip_text ? skip_text : "");
  for (long long i = 0; i < count; ++i)
    if (!skip.count(start + i * stride))
      seeds.push_back({static_cast<std::uint64_t>(start + i * stride), steps, false});

  const auto begun = std::chrono::steady_clock::now();
  int failed = 0;
  int ran = 0;
  for (const Seed& seed : seeds) {
    ++ran;
    const ExploreResult result = RunExplore(seed.seed, seed.steps);
    if (result.ok) continue;
    ++failed;
    ADD_FAILURE() << "seed " << seed.seed << " failed";
    if (first_only) {
      std::printf("explore: CAUGHT %s seed %llu, %d steps, after %.0f s: %s\n",
                  seed.fixed ? "fixed" : "new", static_cast<unsigned long long>(seed.seed),
                  seed.steps, Since(begun), result.failure.c_str());
      std::printf("explore: FAILED %s\nexplore: end\n",
                  Report(seed.seed, seed.steps, result).c_str());
      std::fflush(stdout);
      break;
    }
    std::string text = Report(seed.seed, seed.steps, result);
    if (shrink) {
      ExploreResult shortest;
      int runs = 0;
      const std::set<int> keep = Shrink(seed.seed, seed.steps, result, &shortest, &runs);
      text += "\nshortened in " + std::to_string(runs) + " runs to " +
              std::to_string(keep.size()) + " steps: " +
              Report(seed.seed, seed.steps, shortest, &keep);
    }
    std::printf("explore: FAILED %s\nkind: %s\nexplore: end\n", text.c_str(), result.kind.c_str());
    std::fflush(stdout);
  }
  PrintReach();
  std::printf("explore: %d seeds of %d steps, %d failed, %.0f s\n", ran, steps, failed,
              Since(begun));
}

}  // namespace
