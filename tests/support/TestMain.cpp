// Entry point of every test program: a headless application object on the
// main thread (it is the GUI thread that messages are delivered on) and an
// at-exit manager for the singletons.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "platform/AtExitManager.h"
#include "platform/Logging.h"
#include "platform/MessageRegistry.h"
#include "platform/PowerOff.h"
#include "server/tasks/Task.h"
#include "server/transport/NetworkCheck.h"
#include "widgets/FileChooser.h"
#include "shell/InstallerRunner.h"
#include "support/TestUtil.h"
#include "widgets/UiMenu.h"
#include "widgets/UrlOpener.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  // Tests talk to loopback only. A request a test forgets to point at the
  // stand-in site goes through a "proxy" on a closed loopback port and is
  // refused at once, without a name lookup; the site itself (loopback) is
  // reached directly. Programs the tests start inherit this.
  qputenv("http_proxy", "http://127.0.0.1:9");
  qputenv("https_proxy", "http://127.0.0.1:9");
  qputenv("HTTPS_PROXY", "http://127.0.0.1:9");
  qputenv("all_proxy", "http://127.0.0.1:9");
  qputenv("no_proxy", "127.0.0.1,localhost,::1");
  qputenv("NO_PROXY", "127.0.0.1,localhost,::1");
  ::testing::InitGoogleTest(&argc, argv);
  AtExitManager exit_manager;
  QApplication app(argc, argv);
  // Log lines of the code under test go to a throw-away file.
  QTemporaryDir log_dir;
  logging::LoggingSettings settings;
  settings.log_file = (log_dir.path() + QStringLiteral("/test.log")).toStdString();
  logging::InitLogging(settings);
  testutil::FailOnBadConnections();
  // No test opens a browser, a file dialog or a modal menu: until a test sets
  // its own answer, pages are not opened, dialogs are cancelled and menus
  // return no choice.
  UrlOpener::SetHandlerForTesting([](const QUrl&) { return false; });
  FileChooser::SetHandlerForTesting(
      [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
  UiMenu::SetExecHandlerForTesting([](UiMenu*, const QPoint&) { return nullptr; });
  // Nor does any test run an installer unless it installs its own runner:
  // by default an installer cannot be started.
  InstallerRunner::SetHandlerForTesting(
      [](const QString&, InstallerRunner::Done done) { done(false); });
  // Nothing powers the machine off, and the network counts as down until a
  // test says otherwise, so no window starts requests of its own.
  PowerOff::SetHandlerForTesting([] { return false; });
  NetworkCheck::SetHandlerForTesting([] { return false; });
  const int result = RUN_ALL_TESTS();
  if (testutil::BadConnectionSeen()) {
    std::fprintf(stderr, "a connection named a signal or slot that does not exist\n");
    return 1;
  }
  // As the client does at its end: the singletons go, then no worker thread
  // may be left running (or still ending) when the process ends.
  MessageRegistry::Shutdown();
  AtExitManager::ProcessCallbacksNow();
  if (!Task::EndWorkers(std::chrono::seconds(20))) {
    std::fprintf(stderr, "worker threads still running at the end of the tests\n");
    return 1;
  }
  return result;
}
