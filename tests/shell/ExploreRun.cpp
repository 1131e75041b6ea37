/*
 * Runs one seeded exploration: it builds the world, the checks, the user and the site, takes the
 * start (step 1) and the first login (step 2), then lets the site or the user act once per
 * generator step, and ends with a step that opens every held path and runs the ending checks.
 * After each step `after_step` records the steps so far for a crash, settles the world, observes
 * it and runs the checks, stopping the run at the first failure. `CrashNote` prints that record if
 * a signal kills the process. `FailureKind` strips a failure text down to what stays the same when
 * a run is shortened.
 */
#include "ExploreRun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "ExploreChecks.h"
#include "ExploreSiteAnswers.h"
#include "ExploreUser.h"
#include "ExploreWorld.h"

namespace {

// Failed expectations of the running test so far (a bad connection ...).
int FailedParts() {
  // Outside a running gtest test there is no test info, and nothing has failed.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return 0;
  int failed = 0;
  for (int i = 0; i < test->result()->total_part_count(); ++i)
    failed += test->result()->GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

// What a crash prints: the seed and the steps so far.
std::string g_crash_text;

// Prints the seed and steps saved by the last `CrashNote::Set`, then puts back the default action
// and raises the signal again, so the process still dies of the same signal.
void PrintOnCrash(int signal_number) {
  if (!g_crash_text.empty()) {
    const ssize_t written = ::write(2, g_crash_text.data(), g_crash_text.size());
    (void)written;
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Lives for one run. The constructor saves the previous handler of each of the five signals in
// `previous_`. The destructor puts them back and empties the text, so a crash after the run prints
// nothing.
class CrashNote {
 public:
  CrashNote() {
    for (int signal_number : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
      previous_[signal_number] = std::signal(signal_number, &PrintOnCrash);
  }
  ~CrashNote() {
    for (const auto& entry : previous_) std::signal(entry.first, entry.second);
    g_crash_text.clear();
  }
  // Called after every step, so a crash prints every step up to the one it happened in.
  void Set(std::uint64_t seed, const std::string& steps) {
    g_crash_text =
        "\nexplore: crash in seed " + std::to_string(seed) + " after the steps\n" + steps;
  }

 private:
  std::map<int, void (*)(int)> previous_;
};

}  // namespace

// For example, check "hang" and failure "row 12 of 'abc def' stays" give "hang: row of stays".
// "12" goes because it has a digit, and the quoted "abc def" is skipped whole.
std::string FailureKind(const std::string& check, const std::string& failure) {
  // Words with a digit (ids, steps, file names) and quoted texts go.
  std::string text;
  std::string word;
  bool quoted = false;
  // Adds the word only if it is non-empty and has no digit. Two separators in a row therefore add
  // nothing.
  const auto flush = [&] {
    bool digit = false;
    for (char c : word) digit |= c >= '0' && c <= '9';
    if (!word.empty() && !digit) text += (text.empty() ? "" : " ") + word;
    word.clear();
  };
  for (std::size_t i = 0; i < failure.size(); ++i) {
    const char c = failure[i];
    // A quote opens after a space and closes before one: the apostrophe
    // of "site's" is a letter of its word.
    const bool opens = !quoted && (i == 0 || failure[i - 1] == ' ');
    // A quote closes only before a space, the end, or , ; : ). In "site's" the apostrophe neither
    // follows a space nor comes before a separator, so it stays in its word.
    const bool closes = quoted && (i + 1 == failure.size() || failure[i + 1] == ' ' ||
                                   failure[i + 1] == ',' || failure[i + 1] == ';' ||
                                   failure[i + 1] == ':' || failure[i + 1] == ')');
    if (c == '\'' && (opens || closes)) {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    // Only space, comma and parentheses split words. "step:" or "file.mp4" stays one word and is
    // judged by its digits.
    if (c == ' ' || c == ',' || c == '(' || c == ')') {
      flush();
      continue;
    }
    word += c;
  }
  // The last word has no separator after it.
  flush();
  return check + ": " + text;
}

ExploreResult RunExplore(std::uint64_t seed, int steps, bool verbose, const std::set<int>* keep) {
  ExploreResult result;
  // Faults found already can be left out of a long run (EXPLORE_KNOWN:
  // pieces of their failure texts, separated by "|"), so that it finds
  // others.
  std::vector<std::string> pieces;
  // "a||b|" gives the pieces "a" and "b". Empty pieces are skipped, so no piece matches every
  // text.
  if (const char* list = std::getenv("EXPLORE_KNOWN")) {
    std::string piece;
    for (const char* c = list;; ++c) {
      if (*c && *c != '|') {
        piece += *c;
        continue;
      }
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
      if (!*c) break;
    }
  }
  const auto known = [&pieces](const std::string& text) {
    for (const std::string& piece : pieces)
      if (text.find(piece) != std::string::npos) return true;
    return false;
  };
  // Declared before the world, so it is destroyed after it: the crash handlers stay in place while
  // the world and its parts are torn down.
  CrashNote crash;
  ExploreWorld world(seed);
  ExploreChecks checks(world);
  ExploreUser user(world, checks);
  ExploreSiteAnswers site(world, checks);
  std::size_t printed = 0;
  // Expectations that failed before this run, for example in an earlier seed of the same gtest
  // test, are not counted against it.
  const int failed_before = FailedParts();
  // After a step: settle, take in what shows, check. False on a failure.
  auto after_step = [&]() -> bool {
    // Set first, so a crash while settling or checking still names this step.
    crash.Set(seed, world.StepsText());
    if (verbose) {
      for (; printed < world.StepList().size(); ++printed)
        std::printf("  %d. %s\n", world.StepList()[printed].first,
                    world.StepList()[printed].second.c_str());
      std::fflush(stdout);
    }
    std::string broken;
    std::string check;
    // On a hang the world is not observed and the checks do not run.
    if (!world.Settle(&broken)) {
      result.failure = "hang: " + broken;
      check = "hang";
    } else {
      world.Observe();
      broken = checks.Check(known, &check);
      if (!broken.empty()) {
        result.failure = broken;
      } else if (FailedParts() > failed_before) {
        result.failure = "a test expectation failed (see above)";
        check = "expectation";
      }
    }
    // Message boxes are closed whether or not the step failed.
    world.CloseMessageBoxes();
    if (result.failure.empty()) return true;
    result.ok = false;
    // The kind is taken before "step N: " is added, so the word "step" does not enter the kind.
    result.kind = FailureKind(check, result.failure);
    result.failed_step = world.StepNumber();
    result.failure = "step " + std::to_string(world.StepNumber()) + ": " + result.failure;
    return false;
  };

  world.BeginStep(1);
  world.Note("start the client on a fresh data folder");
  world.StartWindow();
  // Each later stage runs only while every earlier step passed.
  bool going = after_step();
  if (going) {
    world.BeginStep(2);
    user.LogInFirst();
    going = after_step();
  }
  for (int step = 0; going && step < steps; ++step) {
    const int number = kFirstExploreStep + step;
    // A step number left out of `keep` takes no step at all. The kept steps keep their numbers,
    // since the number comes from the loop counter.
    if (keep && !keep->count(number)) continue;
    world.BeginStep(number);
    // The site acts now and then, more often while it holds requests.
    bool acted = world.Chance(site.AnyWaiting() ? 40 : 20) && site.Act();
    if (!acted) acted = user.Act();
    if (!acted) acted = site.Act();
    if (!acted) {
      world.Note("nothing to do");
    }
    going = after_step();
  }
  if (going) {
    // With 40 steps the generator takes steps 3 to 42, so this is step 43. Its result is not
    // needed, since nothing follows.
    world.BeginStep(LastExploreStep(steps) + 1);
    world.Note("site: stops holding; every waiting request is answered");
    site.OpenAll();
    checks.Ending();
    after_step();
  }
  // The steps taken are returned whether the run passed or failed.
  result.steps = world.StepsText();
  return result;
}
