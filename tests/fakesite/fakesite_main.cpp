// The stand-in site as a program of its own, for `make run`:
//
//   fakesite --settings <path> [--review-after <seconds>]
//
// writes the client's settings file (pointing every server at this site and
// trusting its CA) to path, prints the addresses, then serves until killed.
// With --review-after, a submitted archive passes review that many seconds
// after it was first seen submitted, and the client is told to look for
// review results just as often (for the demo of `make run`).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include <unistd.h>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeSite.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Passes every archive submitted and waiting for review for `after` seconds.
void ReviewPass(FakeArchiveState& state, std::chrono::seconds after,
                std::map<long long, std::chrono::steady_clock::time_point>* first_seen) {
  const auto now = std::chrono::steady_clock::now();
  for (const FakeArchiveState::Archive& archive : state.All()) {
    if (!archive.submitted || archive.state != -30) continue;
    auto seen = first_seen->emplace(archive.aid, now).first;
    if (now - seen->second >= after) state.SetState(archive.aid, 0);
  }
}
}  // namespace

int main(int argc, char** argv) {
  std::string settings_path;
  int review_after = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--settings") == 0 && i + 1 < argc) {
      settings_path = argv[++i];
    } else if (std::strcmp(argv[i], "--review-after") == 0 && i + 1 < argc) {
      review_after = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--settings <path>] [--review-after <seconds>]\n",
                   argv[0]);
      return 2;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  FakeSite site;
  site.SetRecording(false);
  const std::string review =
      review_after > 0 ? "\n[review]\npoll_seconds=" + std::to_string(review_after) + "\n"
                       : std::string();
  if (!settings_path.empty() && !site.WriteClientSettings(settings_path, review)) {
    std::fprintf(stderr, "fakesite: cannot write %s\n", settings_path.c_str());
    return 1;
  }
  std::printf("fakesite: http://%s https://%s (CA %s)\n", site.HttpHost().c_str(),
              site.HttpsHost().c_str(), site.CaFile().c_str());
  std::printf("fakesite: demo account \"%s\" / \"%s\"\n", FakeAccounts::kDemoName,
              FakeAccounts::kDemoPassword);
  std::fflush(stdout);
  std::map<long long, std::chrono::steady_clock::time_point> first_seen;
  while (!g_stop) {
    if (review_after <= 0) {
      ::pause();
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ReviewPass(FakeArchiveState::Of(site), std::chrono::seconds(review_after), &first_seen);
  }
  return 0;
}
