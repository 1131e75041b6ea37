// The review of the standalone stand-in site: an archive waiting for review
// (a submitted new one, state -30, or an edited one, state -6) passes
// (state 0) once it has waited `after` since it began to wait.
#pragma once

#include <chrono>
#include <map>

#include "fakesite/FakeArchiveState.h"

class FakeReviewer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FakeReviewer(Clock::duration after) : after_(after) {}

  // One look at every archive at the time now.
  void Pass(FakeArchiveState& state, Clock::time_point now);

 private:
  using Aid = decltype(FakeArchiveState::Archive::aid);
  Clock::duration after_;
  std::map<Aid, Clock::time_point> waiting_since_;
};
