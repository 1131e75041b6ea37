// One run of the state-machine test: from a seed, a number of steps taken
// by the user or the site, each followed by the settling of the world and
// every check; then every held answer is let go and the checks run once
// more. The same seed takes the same steps.
#pragma once

#include <cstdint>
#include <string>

struct ExploreResult {
  bool ok = true;
  std::string failure;  // what broke, with the step
  std::string steps;    // the numbered steps taken
};

// Runs the seed; with `verbose` every step is printed as it is taken.
ExploreResult RunExplore(std::uint64_t seed, int steps, bool verbose = false);
