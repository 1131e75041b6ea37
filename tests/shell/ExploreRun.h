// One run of the state-machine test: from a seed, a number of steps taken
// by the user or the site, each followed by the settling of the world and
// every check; then every held answer is let go and the checks run once
// more. The same seed takes the same steps.
#pragma once

#include <cstdint>
#include <set>
#include <string>

struct ExploreResult {
  bool ok = true;
  std::string failure;  // what broke, with the step
  // The kind of failure: the check that found it and its text without
  // numbers, names and quoted texts (what stays the same when a run is
  // shortened).
  std::string kind;
  int failed_step = 0;  // the number of the step it broke in
  std::string steps;    // the numbered steps taken
};

// The numbers of the first and the last step the generator takes in a run
// of `steps` steps (the start and the first login come before, the end
// that lets every held answer go after).
constexpr int kFirstExploreStep = 3;
inline int LastExploreStep(int steps) { return kFirstExploreStep + steps - 1; }

// Runs the seed; with `verbose` every step is printed as it is taken. With
// `keep`, only the generator's steps of those numbers are taken (each step
// makes the same choices whatever steps were left out before it).
ExploreResult RunExplore(std::uint64_t seed, int steps, bool verbose = false,
                         const std::set<int>* keep = nullptr);

// The kind of a failure (see ExploreResult::kind).
std::string FailureKind(const std::string& check, const std::string& failure);
