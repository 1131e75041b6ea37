// The stand-in site as a program of its own, for `make run`:
//
//   fakesite --settings <path> [--review-after <seconds>] [--state <folder>]
//            [--upload-rate-mib <MiB per second>]
//
// writes the client's settings file (pointing every server at this site and
// trusting its CA) to path, prints the addresses, then serves until killed.
// With --review-after, a submitted or edited archive passes review that many
// seconds after it began to wait, and the client is told to look for review
// results just as often (for the demo of `make run`). With --state, the site
// keeps its ports, accounts, keys, archives and uploads in the folder and
// takes them up again at the next start. With --upload-rate-mib, block
// uploads are paced to that many MiB per second in all (0: no limit).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReviewer.h"
#include "fakesite/FakeSite.h"
#include "fakesite/FakeSiteDemo.h"
#include "fakesite/FakeSiteState.h"
#include "fakesite/FakeUploads.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

bool ReadNumber(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0' && *value >= 0 && *value < 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  std::string settings_path;
  std::string state_folder;
  double review_after = 0;
  double rate_mib = 0;
  bool usage = false;
  for (int i = 1; i < argc && !usage; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--settings") == 0 && has_value) {
      settings_path = argv[++i];
    } else if (std::strcmp(argv[i], "--state") == 0 && has_value) {
      state_folder = argv[++i];
    } else if (std::strcmp(argv[i], "--review-after") == 0 && has_value) {
      usage = !ReadNumber(argv[++i], &review_after);
    } else if (std::strcmp(argv[i], "--upload-rate-mib") == 0 && has_value) {
      usage = !ReadNumber(argv[++i], &rate_mib);
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: %s [--settings <path>] [--review-after <seconds>] [--state <folder>] "
                 "[--upload-rate-mib <MiB per second>]\n",
                 argv[0]);
    return 2;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);

  std::unique_ptr<FakeSiteState> state;
  if (!state_folder.empty()) {
    state = std::make_unique<FakeSiteState>(state_folder);
    if (!state->Problem().empty()) std::fprintf(stderr, "%s\n", state->Problem().c_str());
  }
  const int want_http = state ? state->HttpPort() : 0;
  const int want_https = state ? state->HttpsPort() : 0;
  FakeSite site(want_http, want_https);
  site.SetRecording(false);
  FakeSiteDemo::Fill(site);
  if (state) {
    if ((want_http > 0 && site.HttpPort() != want_http) ||
        (want_https > 0 && site.HttpsPort() != want_https))
      std::fprintf(stderr,
                   "fakesite: the ports of the last start (%d, %d) are taken; now %d and %d "
                   "(uploads begun before go to the old addresses and fail)\n",
                   want_http, want_https, site.HttpPort(), site.HttpsPort());
    state->RestoreInto(site);
    if (!state->Save(site))
      std::fprintf(stderr, "fakesite: cannot write the state into %s\n", state_folder.c_str());
  }
  if (rate_mib > 0)
    FakeUploads::Of(site).SetRateLimit(static_cast<long long>(rate_mib * 1024 * 1024));

  const int poll = static_cast<int>(review_after + 0.999);
  const std::string review =
      poll > 0 ? "\n[review]\npoll_seconds=" + std::to_string(poll) + "\n" : std::string();
  if (!settings_path.empty() && !site.WriteClientSettings(settings_path, review)) {
    std::fprintf(stderr, "fakesite: cannot write %s\n", settings_path.c_str());
    return 1;
  }
  std::printf("fakesite: http://%s https://%s (CA %s)\n", site.HttpHost().c_str(),
              site.HttpsHost().c_str(), site.CaFile().c_str());
  std::printf("fakesite: demo account \"%s\" / \"%s\"\n", FakeAccounts::kDemoName,
              FakeAccounts::kDemoPassword);
  if (state) std::printf("fakesite: state kept in %s\n", state_folder.c_str());
  if (rate_mib > 0) std::printf("fakesite: uploads paced to %g MiB/s\n", rate_mib);
  std::fflush(stdout);

  FakeReviewer reviewer(std::chrono::duration_cast<FakeReviewer::Clock::duration>(
      std::chrono::duration<double>(review_after)));
  bool save_failed = false;
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (review_after > 0) reviewer.Pass(FakeArchiveState::Of(site), FakeReviewer::Clock::now());
    if (!state) continue;
    const bool saved = state->Save(site);
    if (!saved && !save_failed)
      std::fprintf(stderr, "fakesite: cannot write the state into %s\n", state_folder.c_str());
    save_failed = !saved;
  }
  if (state && !state->Save(site))
    std::fprintf(stderr, "fakesite: cannot write the state into %s\n", state_folder.c_str());
  return 0;
}
