// Entry point of the tests on a real X display: they need the xcb platform,
// not the offscreen one of the other test programs, so the program starts its
// own Xvfb first, runs there and stops it at the end. Without Xvfb it says so
// and counts as skipped.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

#include "XvfbServer.h"
#include "support/TestUtil.h"

namespace {
// What ctest takes for "skipped" (SKIP_RETURN_CODE in tests/CMakeLists.txt).
constexpr int kSkipped = 77;
constexpr int kStartMs = 30000;
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!XvfbServer::Installed()) {
    std::fprintf(stderr,
                 "Xvfb is not installed (scripts/install-deps.sh installs it): "
                 "the tests on an X display are skipped\n");
    return kSkipped;
  }
  XvfbServer server;
  if (!server.Start("1280x800x24", kStartMs)) {
    std::fprintf(stderr, "%s\n", qPrintable(server.Error()));
    return 1;
  }
  qputenv("DISPLAY", server.Display());
  qputenv("QT_QPA_PLATFORM", "xcb");
  // A Wayland session's display would count as one with a compositor.
  qunsetenv("WAYLAND_DISPLAY");
  // The widgets draw without OpenGL. The GL driver the platform would load
  // otherwise is unloaded at the end with memory of its own still held,
  // which the leak checker of the sanitizer build cannot tell from ours.
  qputenv("QT_XCB_GL_INTEGRATION", "none");
  int result = 0;
  {
    QApplication app(argc, argv);
    testutil::FailOnBadConnections();
    result = RUN_ALL_TESTS();
  }
  server.Stop();
  if (testutil::BadConnectionSeen()) {
    std::fprintf(stderr, "a connection named a signal or slot that does not exist\n");
    return 1;
  }
  return result;
}
