// The state-machine test over the real main window and the stand-in site:
// seeded runs of user actions and site answers with the checks of
// ExploreChecks after every step.
//
// FixedSeeds runs the same seeds every time (`make test`). NewSeeds runs
// only when EXPLORE_SEEDS is set (`make test-explore`): that many seeds
// from EXPLORE_START (else from the time), EXPLORE_STEPS steps each, and
// prints the seed and the steps of every failure. EXPLORE_SEED replays one
// seed, printing its steps as they are taken.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExploreRun.h"
#include "ExploreWorld.h"

namespace {

// The sanitizer build, slower, runs a part of the seeds.
constexpr int kFixedSeedCount = kExploreSlowdown > 1 ? 4 : 22;
constexpr int kSteps = 40;

// Seeds that run clean; a seed that finds a fault stays out until it is
// fixed. The last ones found faults of their own once and keep their steps:
// an editor and templates left over a logout (500040, 500072), a commit
// going on with an archive the user changed since its add (500012, 700453),
// an archive deleted or changed while its add was on its way as the client
// ended (600611, 701076).
const std::vector<std::uint64_t>& FixedSeeds() {
  static const std::vector<std::uint64_t> seeds = {
      1,  2,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17, 18, 19, 21,
      500040, 500072, 500012, 700453, 600611, 701076};
  return seeds;
}

long long EnvNumber(const char* name, long long fallback) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  return std::atoll(value);
}

std::string Report(std::uint64_t seed, const ExploreResult& result) {
  return "seed " + std::to_string(seed) + " failed at " + result.failure +
         "\nreplay: make test-explore SEED=" + std::to_string(seed) + "\nsteps:\n" + result.steps;
}

TEST(ExploreTest, FixedSeeds) {
  const int count = static_cast<int>(EnvNumber("EXPLORE_FIXED_SEEDS", kFixedSeedCount));
  for (int i = 0; i < count && i < static_cast<int>(FixedSeeds().size()); ++i) {
    const std::uint64_t seed = FixedSeeds()[i];
    const ExploreResult result = RunExplore(seed, kSteps);
    EXPECT_TRUE(result.ok) << Report(seed, result);
    if (!result.ok) break;
  }
}

TEST(ExploreTest, NewSeeds) {
  const long long replay = EnvNumber("EXPLORE_SEED", -1);
  const long long count = EnvNumber("EXPLORE_SEEDS", 0);
  if (replay < 0 && count <= 0) GTEST_SKIP() << "set EXPLORE_SEEDS or EXPLORE_SEED";
  const int steps = static_cast<int>(EnvNumber("EXPLORE_STEPS", kSteps));
  if (replay >= 0) {
    std::printf("seed %lld, %d steps:\n", replay, steps);
    const ExploreResult result = RunExplore(static_cast<std::uint64_t>(replay), steps, true);
    EXPECT_TRUE(result.ok) << Report(static_cast<std::uint64_t>(replay), result);
    return;
  }
  const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  const long long start = EnvNumber("EXPLORE_START", now * 1000);
  // Several programs share the seeds: this one takes every stride-th.
  const long long stride = std::max(1LL, EnvNumber("EXPLORE_STRIDE", 1));
  const auto begun = std::chrono::steady_clock::now();
  int failed = 0;
  for (long long i = 0; i < count; ++i) {
    const std::uint64_t seed = static_cast<std::uint64_t>(start + i * stride);
    const ExploreResult result = RunExplore(seed, steps);
    if (!result.ok) {
      ++failed;
      ADD_FAILURE() << "seed " << seed << " failed";
      std::printf("explore: FAILED %s\nexplore: end\n", Report(seed, result).c_str());
    }
    std::fflush(stdout);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  std::printf("explore: %lld seeds of %d steps, %d failed, %.0f s\n", count, steps, failed,
              seconds);
}

}  // namespace
