#include "fakesite/FakeReviewer.h"

#include <set>

namespace {
bool Waiting(const FakeArchiveState::Archive& archive) {
  return (archive.submitted && archive.state == -30) || archive.state == -6;
}
}  // namespace

void FakeReviewer::Pass(FakeArchiveState& state, Clock::time_point now) {
  std::set<Aid> seen;
  for (const FakeArchiveState::Archive& archive : state.All()) {
    if (!Waiting(archive)) continue;
    seen.insert(archive.aid);
    const Clock::time_point since = waiting_since_.emplace(archive.aid, now).first->second;
    if (now - since >= after_) {
      state.SetState(archive.aid, 0);
      seen.erase(archive.aid);
    }
  }
  // An archive that passed, left review or went is timed afresh when it
  // waits again (an edit after it passed).
  for (auto it = waiting_since_.begin(); it != waiting_since_.end();)
    it = seen.count(it->first) ? std::next(it) : waiting_since_.erase(it);
}
