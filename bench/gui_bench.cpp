// Main-window benchmark helper, driven by bench/gui.sh.
//
//   bench_gui start
//       Start-up of the main window (made, shown, its first rows painted)
//       against the stand-in site, with an empty data folder and with a
//       logged-in user whose store holds 300 archives of 3 parts each; best
//       of five each. Prints "rows all-built-ms A longest-stall-ms S" (when
//       the last stored row was built; the longest wait of the event loop
//       until then, worst round) and "start empty-ms E full-ms F".
//   bench_gui window HOST FILE...
//       A logged-in main window, shown offscreen, makes one archive per file
//       and uploads them to HOST with the page showing their rows; a 10 ms
//       timer ticks on the GUI thread meanwhile. The files are handed over as
//       a user would add them: once the window has painted and the requests
//       it sends at its start and login have been answered (its start-up is
//       what `bench_gui start` measures). Prints "engine wall-ms W stall-ms S
//       ready-ms R" (W: wall time from handing over the first file to the
//       last one finished, which bench/upload.sh reads with ENGINE_TIME=self;
//       S: the longest gap between two ticks; R: from the start of the
//       program until the files were handed over).
//   bench_gui parts
//       A logged-in main window opens, on its submitted page, an archive
//       whose view carries 10,000 parts. Prints "parts rows R all-built-ms A
//       longest-stall-ms S" (R: the rows listed; A: from the view's arrival
//       until the last row was built; S: the longest wait of the event loop
//       meanwhile).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeSite.h"
#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/DataDir.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "foundation/ProfileImpl.h"
#include "lists/UiUploadedPanel.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "lists/UiUploadingPanel.h"
#include "platform/AtExitManager.h"
#include "platform/Logging.h"
#include "platform/Singleton.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/Task.h"
#include "server/upload/VideoUploadManager.h"
#include "shell/UiMainWindow.h"

namespace {

// Records when a widget was last painted.
class PaintWatch : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
  bool painted = false;
};

void ForgetUser() {
  Singleton<ArchiveStore>::Destroy();
  Singleton<DBHelper>::Destroy();
  Singleton<Profile>::Destroy();
  ServerSettings::Reset();
  LoggedOutFlag = true;
}

// What every mode starts with: the at-exit manager, the application, the log
// at errors only and no device id fetched.
struct BenchApp {
  BenchApp(int& argc, char** argv) : app(argc, argv) {
    logging::SetMinLogLevel(logging::LOG_ERROR);
    ProfileImpl::SetKelmoFetcher(nullptr);
  }
  AtExitManager exit_manager;
  QApplication app;
};

// Points the data folder at home and the client's settings at the site.
void UseDataFolder(const QTemporaryDir& home, FakeSite& site) {
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  QDir().mkpath(GetDataDir());
  site.WriteClientSettings((GetDataDir() + "/zestrel.ini").toStdString());
}

struct StartTimes {
  double first_ms = -1;  // shown, its first rows painted
  double all_ms = -1;    // every stored row built
  double stall_ms = 0;   // longest wait between two turns of the event loop
};

// One start in a fresh data folder: made, shown and painted, with `rows`
// archives stored when rows > 0.
StartTimes OneStart(FakeSite& site, int rows) {
  QTemporaryDir home;
  UseDataFolder(home, site);
  if (rows > 0) {
    Profile::GetInstance()->SetCurrentUser(
        FakeAccounts::kDemoName, FakeAccounts::kDemoMid, static_cast<int>(std::time(nullptr)) + 86400,
        FakeAccounts::IssueKey(site, FakeAccounts::kDemoMid), true);
    LoggedOutFlag = false;
    ArchiveStore* store = ArchiveStore::GetInstance();
    store->Reload();
    for (int i = 0; i < rows; ++i) {
      ugcInfo archive;
      archive.title = "archive " + std::to_string(i);
      store->AddUgcInfo(archive);
      for (int p = 1; p <= 3; ++p) {
        videoInfo part;
        part.tree_id = archive.id;
        part.eptitle = "part " + std::to_string(p);
        part.index_order = p;
        part.upload.filepath = L"/nonexistent.mp4";
        part.upload.filesize = 1000;
        part.upload.offset = 1000;
        part.upload.finished = true;
        part.upload.filename = "f" + std::to_string(i) + "_" + std::to_string(p);
        part.upload.upload_url = "http://" + site.HttpHost() + "/upload/x";
        store->AddVideoInfo(part);
      }
    }
    ForgetUser();
  }
  StartTimes times;
  QElapsedTimer timer;
  timer.start();
  {
    UiMainWindow window;
    PaintWatch watch;
    window.UploadingPanel()->installEventFilter(&watch);
    window.show();
    // Rows come after the renewal of the stored key.
    qint64 last_turn = timer.nsecsElapsed();
    while (timer.elapsed() < 60000) {
      QApplication::processEvents(QEventLoop::AllEvents);
      const qint64 now = timer.nsecsElapsed();
      if (times.first_ms >= 0) times.stall_ms = std::max(times.stall_ms, (now - last_turn) / 1e6);
      last_turn = now;
      if (times.first_ms < 0) {
        const bool shown = rows > 0 ? window.UploadingPanel()->GetArchiveCount() > 0 && watch.painted
                                    : window.isVisible() && window.CurrentPage() != nullptr;
        if (!shown) continue;
        window.repaint();
        times.first_ms = timer.nsecsElapsed() / 1e6;
        last_turn = timer.nsecsElapsed();
      }
      if (window.RowsToRestore() == 0 && window.UploadingPanel()->GetArchiveCount() >= rows) {
        times.all_ms = timer.nsecsElapsed() / 1e6;
        break;
      }
    }
    window.UploadManager()->Logout();
  }
  ForgetUser();
  return times;
}

int Start(int argc, char** argv) {
  BenchApp bench(argc, argv);
  FakeSite site;
  StartTimes empty, full;
  empty.first_ms = full.first_ms = full.all_ms = 1e18;
  for (int round = 0; round < 5; ++round) {
    const StartTimes e = OneStart(site, 0);
    empty.first_ms = std::min(empty.first_ms, e.first_ms);
    const StartTimes f = OneStart(site, 300);
    full.first_ms = std::min(full.first_ms, f.first_ms);
    full.all_ms = std::min(full.all_ms, f.all_ms);
    full.stall_ms = std::max(full.stall_ms, f.stall_ms);
  }
  std::printf("rows all-built-ms %.1f longest-stall-ms %.1f\n", full.all_ms, full.stall_ms);
  std::printf("start empty-ms %.1f full-ms %.1f\n", empty.first_ms, full.first_ms);
  std::fflush(stdout);
  _exit(0);
}

int Parts(int argc, char** argv) {
  BenchApp bench(argc, argv);
  FakeSite site;
  QTemporaryDir home;
  UseDataFolder(home, site);
  const std::string key = FakeAccounts::IssueKey(site, FakeAccounts::kDemoMid);
  Profile::GetInstance()->SetCurrentUser(FakeAccounts::kDemoName, FakeAccounts::kDemoMid,
                                         static_cast<int>(std::time(nullptr)) + 86400, key, true);
  LoggedOutFlag = false;
  FakeArchiveState::Archive archive;
  archive.owner_key = key;
  archive.mid = FakeAccounts::kDemoMid;
  archive.title = "10,000 parts";
  archive.state = 0;
  archive.copyright = 1;
  archive.type_id = 24;
  for (int i = 1; i <= 10000; ++i) {
    FakeArchiveState::Part part;
    part.filename = "file_" + std::to_string(i);
    part.eptitle = "part " + std::to_string(i);
    part.index = i;
    part.cid = i;
    archive.parts.push_back(part);
  }
  PresentationInfo info;
  info.aid = FakeArchiveState::Of(site).AddArchive(archive);
  info.title = QString::fromStdString(archive.title);
  info.state = archive.state;

  UiMainWindow window;
  window.show();
  window.sltLoginSuccess();
  window.UploadedPanel()->sltEditInfo(info);
  UiUploadedVideoInfoWidget* details = window.UploadedPanel()->Details();
  QElapsedTimer timer;
  timer.start();
  double view_ms = -1;
  double all_ms = -1;
  double stall_ms = 0;
  qint64 last_turn = 0;
  while (timer.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents);
    const qint64 now = timer.nsecsElapsed();
    if (view_ms < 0) {
      if (!details->HasView()) continue;
      view_ms = now / 1e6;
    } else {
      stall_ms = std::max(stall_ms, (now - last_turn) / 1e6);
    }
    last_turn = now;
    if (details->PartList()->PendingCount() == 0) {
      all_ms = now / 1e6 - view_ms;
      break;
    }
  }
  std::printf("parts rows %d all-built-ms %.1f longest-stall-ms %.1f\n",
              details->PartList()->GetItemCount(), all_ms, stall_ms);
  std::fflush(stdout);
  _exit(all_ms >= 0 ? 0 : 1);
}

int Window(int argc, char** argv) {
  const auto program_started = std::chrono::steady_clock::now();
  BenchApp bench(argc, argv);
  const std::string host = argv[2];
  // A data folder of this run alone: no archives of earlier rounds.
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  QDir().mkpath(GetDataDir());
  ServerSettings settings = ServerSettings::Defaults();
  for (std::string& h : settings.hosts) h = host;
  ServerSettings::SetCurrent(settings);
  // The bench site takes any key.
  Profile::GetInstance()->SetCurrentUser("bench", 4242, static_cast<int>(std::time(nullptr)) + 86400,
                                         "bench-key", true);
  LoggedOutFlag = false;

  UiMainWindow window;
  PaintWatch watch;
  window.installEventFilter(&watch);
  window.show();
  window.sltLoginSuccess();
  // Ready as a user finds it: painted, and the start and login requests
  // answered (the one task left is the archive-state monitor, which lives as
  // long as the window).
  {
    QEventLoop settle;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &settle, [&] {
      if ((watch.painted && Task::LiveTaskCount() <= 1) || waited.elapsed() > 10000) settle.quit();
    });
    poll.start(2);
    settle.exec();
    QApplication::processEvents();
  }
  const double ready_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - program_started)
          .count();
  const int files = argc - 3;
  int finished = 0;
  QObject::connect(window.UploadManager(), &VideoUploadManager::sigUpdateProgress, &bench.app,
                   [&](uploadInfo record, int, QString, bool failed, QString) {
                     if (failed) window.UploadManager()->ContinueUpload(record.id);
                     if (record.finished && ++finished == files) bench.app.quit();
                   });
  QElapsedTimer tick_clock;
  qint64 last_tick = -1;
  qint64 stall_ns = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, &bench.app, [&] {
    const qint64 now = tick_clock.nsecsElapsed();
    if (last_tick >= 0) stall_ns = std::max(stall_ns, now - last_tick);
    last_tick = now;
  });
  const auto started = std::chrono::steady_clock::now();
  tick_clock.start();
  ticker.start(10);
  for (int i = 0; i < files; ++i)
    window.sltCreateNewArchive(QFileInfo(QString::fromLocal8Bit(argv[3 + i])).absoluteFilePath());
  bench.app.exec();
  const double wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::printf("engine wall-ms %.1f stall-ms %.1f ready-ms %.1f rows %d\n", wall_ms,
              stall_ns / 1e6, ready_ms, window.UploadingPanel()->GetArchiveCount());
  std::fflush(stdout);
  _exit(finished == files ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "start") return Start(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "parts") return Parts(argc, argv);
  if (argc >= 4 && std::string(argv[1]) == "window") return Window(argc, argv);
  std::fprintf(stderr, "usage: %s start | parts | window HOST FILE...\n", argv[0]);
  return 2;
}
