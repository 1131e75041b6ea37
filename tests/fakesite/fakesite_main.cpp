// The stand-in site as a program of its own, for `make run`:
//
//   fakesite --settings <path>
//
// writes the client's settings file (pointing every server at this site and
// trusting its CA) to path, prints the addresses, then serves until killed.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeSite.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string settings_path;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--settings") == 0 && i + 1 < argc) {
      settings_path = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--settings <path>]\n", argv[0]);
      return 2;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  FakeSite site;
  site.SetRecording(false);
  if (!settings_path.empty() && !site.WriteClientSettings(settings_path)) {
    std::fprintf(stderr, "fakesite: cannot write %s\n", settings_path.c_str());
    return 1;
  }
  std::printf("fakesite: http://%s https://%s (CA %s)\n", site.HttpHost().c_str(),
              site.HttpsHost().c_str(), site.CaFile().c_str());
  std::printf("fakesite: demo account \"%s\" / \"%s\"\n", FakeAccounts::kDemoName,
              FakeAccounts::kDemoPassword);
  std::fflush(stdout);
  while (!g_stop) ::pause();
  return 0;
}
