#include "ExploreSiteAnswers.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "ExploreAction.h"
#include "ExploreWorld.h"
#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeUploads.h"

namespace {

using Outcome = FakeReplyGate::Outcome;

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
  return "";
}

}  // namespace

ExploreSiteAnswers::ExploreSiteAnswers(ExploreWorld& world) : world_(world) {}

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
  return FakeReplyGate::Of(world_.Site()).WaitingTotal() > 0;
}

bool ExploreSiteAnswers::Act() {
  const auto let = [this](int place, Outcome outcome) {
    return [this, place, outcome] { return Let(place, static_cast<int>(outcome)); };
  };
  return TakeOneOf(world_, {
                               {"site hold", 4, [this] { return Hold(); }},
                               {"site unhold", 3, [this] { return Unhold(); }},
                               {"site answer", 8, let(0, Outcome::kAnswer)},
                               {"site answer out of order", 3, let(-1, Outcome::kAnswer)},
                               {"site refuse", 2, let(0, Outcome::kRefuse)},
                               {"site break", 2, let(0, Outcome::kDrop)},
                               {"site time out", 2, let(0, Outcome::kLoseAnswer)},
                               {"site fail block", 1, [this] { return FailNextBlock(); }},
                           });
}

bool ExploreSiteAnswers::Hold() {
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  int held = 0;
  for (const std::string& path : Paths()) held += gate.IsHeld(path) ? 1 : 0;
  if (held >= 3) return false;
  // EXPLORE_PATHS (paths separated by ",") narrows the paths held.
  std::vector<std::string> paths;
  const char* only = std::getenv("EXPLORE_PATHS");
  const std::string list = std::string(",") + (only ? only : "") + ",";
  for (const std::string& path : Paths())
    if (!only || !*only || list.find("," + path + ",") != std::string::npos) paths.push_back(path);
  if (paths.empty()) return false;
  const std::string& path = paths[world_.Pick(static_cast<int>(paths.size()))];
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
  const std::size_t n =
      place >= 0
          ? static_cast<std::size_t>(place)
          : 1 + static_cast<std::size_t>(world_.Pick(static_cast<int>(gate.Waiting(path)) - 1));
  const auto how = static_cast<Outcome>(outcome);
  world_.Note("site: " + std::string(OutcomeText(how)) + " the " +
              (n == 0 ? std::string("oldest") : "waiting no. " + std::to_string(n + 1)) +
              " request to " + path);
  gate.Release(path, n, how);
  return true;
}

bool ExploreSiteAnswers::FailNextBlock() {
  const bool drop = world_.Chance(50);
  world_.Note(std::string("site: the next block upload ") +
              (drop ? "breaks its connection" : "fails (500)"));
  auto used = std::make_shared<std::atomic<bool>>(false);
  FakeUploads::Of(world_.Site()).SetPolicy([used, drop](const UploadAttempt&) {
    UploadAnswer answer;
    if (!used->exchange(true)) answer.fault = drop ? UploadFault::kDrop : UploadFault::kFail;
    return answer;
  });
  return true;
}

void ExploreSiteAnswers::OpenAll() {
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  for (const std::string& path : Paths()) gate.Open(path);
}
