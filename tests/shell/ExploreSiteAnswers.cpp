#include "ExploreSiteAnswers.h"

#include <atomic>
#include <memory>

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
  // Weights: hold 4, stop holding 3, let the oldest go 8, one out of order
  // 3, refuse 2, break 2, lose the answer 2, fail the next block 1.
  static const int kWeights[] = {4, 3, 8, 3, 2, 2, 2, 1};
  int total = 0;
  for (int weight : kWeights) total += weight;
  for (int attempt = 0; attempt < 10; ++attempt) {
    int pick = world_.Pick(total);
    int kind = 0;
    while (pick >= kWeights[kind]) pick -= kWeights[kind++];
    bool taken = false;
    switch (kind) {
      case 0:
        taken = Hold();
        break;
      case 1:
        taken = Unhold();
        break;
      case 2:
        taken = Let(0, static_cast<int>(Outcome::kAnswer));
        break;
      case 3:
        taken = Let(-1, static_cast<int>(Outcome::kAnswer));
        break;
      case 4:
        taken = Let(0, static_cast<int>(Outcome::kRefuse));
        break;
      case 5:
        taken = Let(0, static_cast<int>(Outcome::kDrop));
        break;
      case 6:
        taken = Let(0, static_cast<int>(Outcome::kLoseAnswer));
        break;
      default:
        taken = FailNextBlock();
        break;
    }
    if (taken) return true;
  }
  return false;
}

bool ExploreSiteAnswers::Hold() {
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  int held = 0;
  for (const std::string& path : Paths()) held += gate.IsHeld(path) ? 1 : 0;
  if (held >= 3) return false;
  const std::string& path = Paths()[world_.Pick(static_cast<int>(Paths().size()))];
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
