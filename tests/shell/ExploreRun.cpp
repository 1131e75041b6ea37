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
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return 0;
  int failed = 0;
  for (int i = 0; i < test->result()->total_part_count(); ++i)
    failed += test->result()->GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

// What a crash prints: the seed and the steps so far.
std::string g_crash_text;

void PrintOnCrash(int signal_number) {
  if (!g_crash_text.empty()) {
    const ssize_t written = ::write(2, g_crash_text.data(), g_crash_text.size());
    (void)written;
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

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
  void Set(std::uint64_t seed, const std::string& steps) {
    g_crash_text =
        "\nexplore: crash in seed " + std::to_string(seed) + " after the steps\n" + steps;
  }

 private:
  std::map<int, void (*)(int)> previous_;
};

}  // namespace

ExploreResult RunExplore(std::uint64_t seed, int steps, bool verbose) {
  ExploreResult result;
  // Faults found already can be left out of a long run (EXPLORE_KNOWN:
  // pieces of their failure texts, separated by "|"), so that it finds
  // others.
  std::vector<std::string> pieces;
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
  CrashNote crash;
  ExploreWorld world(seed);
  ExploreChecks checks(world);
  ExploreUser user(world, checks);
  ExploreSiteAnswers site(world);
  int printed = 0;
  const int failed_before = FailedParts();
  // After a step: settle, take in what shows, check. False on a failure.
  auto after_step = [&]() -> bool {
    crash.Set(seed, world.StepsText());
    if (verbose) {
      for (; printed < world.StepNumber(); ++printed)
        std::printf("  %d. %s\n", printed + 1, world.StepList()[printed].c_str());
      std::fflush(stdout);
    }
    std::string broken;
    if (!world.Settle(&broken)) {
      result.failure = "hang: " + broken;
    } else {
      world.Observe();
      broken = checks.Check(known);
      if (!broken.empty())
        result.failure = broken;
      else if (FailedParts() > failed_before)
        result.failure = "a test expectation failed (see above)";
    }
    world.CloseMessageBoxes();
    if (result.failure.empty()) return true;
    result.ok = false;
    result.failure = "step " + std::to_string(world.StepNumber()) + ": " + result.failure;
    return false;
  };

  world.Note("start the client on a fresh data folder");
  world.StartWindow();
  bool going = after_step();
  if (going) {
    user.LogInFirst();
    going = after_step();
  }
  for (int step = 0; going && step < steps; ++step) {
    // The site acts now and then, more often while it holds requests.
    bool acted = world.Chance(site.AnyWaiting() ? 35 : 15) && site.Act();
    if (!acted) acted = user.Act();
    if (!acted) acted = site.Act();
    if (!acted) {
      world.Note("nothing to do");
    }
    going = after_step();
  }
  if (going) {
    world.Note("site: stops holding; every waiting request is answered");
    site.OpenAll();
    after_step();
  }
  result.steps = world.StepsText();
  return result;
}
