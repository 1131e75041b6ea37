// Pictures of the main window and its parts: title bar, navigation, function
// bar, the window logged out and on the uploading page, the exit warnings.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <map>
#include <vector>

#include "Screens.h"
#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeSite.h"
#include "foundation/ArchiveStore.h"
#include "foundation/PresentationInfo.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "platform/PowerOff.h"
#include "server/endpoints/MonitorArchiveStateTask.h"
#include "server/transport/NetworkCheck.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/Task.h"
#include "lists/UiUploadedPanel.h"
#include "widgets/UiConfirmDialog.h"
#include "shell/UiMainWindow.h"
#include "lists/UiFunctionWidget.h"
#include "lists/UiSearchLineEdit.h"
#include "shell/UiNavigationWidget.h"
#include "shell/UiTitleBar.h"

namespace {

// A window that holds one part at its size in the main window.
QWidget* Holder(int width, int height) {
  // The holder has no layout; the part is placed at its origin and fills the fixed size.
  auto* holder = new QWidget;
  holder->setFixedSize(width, height);
  return holder;
}

// An archive deleted here whose earlier commit stays on the site.
Screen withdraw_failed("main_withdraw_failed", [] {
  auto* dialog = new UiConfirmDialog;
  dialog->SetText(Tr("UiMainWindow",
                     "the archive could not be deleted on the site, pls delete it among the "
                     "submitted ones"));
  return dialog;
});

Screen title_out("title_bar_logged_out", [] {
  QWidget* holder = Holder(1020, 60);
  new UiTitleBar(holder);
  return holder;
});

Screen title_in("title_bar_logged_in", [] {
  QWidget* holder = Holder(1020, 60);
  auto* bar = new UiTitleBar(holder);
  // Notices and their links are passed as two parallel lists, one link per notice.
  bar->SetNotices({"投稿工具新版本上线：支持多个视频同时上传，断点续传更稳定，欢迎体验并反馈问题与建议，"
                   "我们会持续改进"},
                  {"http://example.com/notice"});
  // The user info is set before sltLogin is called.
  bar->SetUserInfo("一个很长很长的用户名字", L"");
  bar->sltLogin();
  return holder;
});

// Logged in, but the account information did not arrive.
Screen title_info_error("title_bar_info_error", [] {
  QWidget* holder = Holder(1020, 60);
  auto* bar = new UiTitleBar(holder);
  bar->SetUserInfo("", L"");
  bar->sltLogin();
  return holder;
});

Screen navigation("navigation", [] {
  QWidget* holder = Holder(170, 641);
  new UiNavigationWidget(holder);
  return holder;
});

Screen navigation_uploaded("navigation_uploaded", [] {
  QWidget* holder = Holder(170, 641);
  auto* nav = new UiNavigationWidget(holder);
  // Selects item 1, the second entry, where navigation starts on item 0.
  nav->SetCurrentItem(1);
  return holder;
});

QWidget* FunctionBar(int mode) {
  QWidget* holder = Holder(850, 50);
  auto* bar = new UiFunctionWidget(holder);
  bar->setFixedSize(850, 50);
  // Mode 0 also disables start/pause and mode 1 also puts a search text in the box; mode 2 is
  // shown as set.
  bar->SetFunctionMode(mode);
  if (mode == 0) bar->SetStartPauseDisabled(true);
  if (mode == 1) bar->SearchBox()->SetText(QString::fromUtf8("旅行"));
  return holder;
}

Screen bar_uploading("function_bar_uploading", [] { return FunctionBar(0); });
Screen bar_submitted("function_bar_submitted", [] { return FunctionBar(1); });
Screen bar_details("function_bar_details", [] { return FunctionBar(2); });

}  // namespace

// ------------------------------------------------------------ main window

namespace {

// A scratch account with two archives on the uploading page: uploads that
// are paused or finished, so that nothing goes out to a server.
// The submitted page asks the stand-in site, which holds three archives.
FakeSite* site = nullptr;
int first_aid = 0;

// The guard makes the account, the site and the local archives be built once per run, though
// several screens call this; a second run would add the same archives again.
void PrepareAccount() {
  static bool done = false;
  if (done) return;
  done = true;
  // Both the network check and the power-off check are given handlers that return false.
  NetworkCheck::SetHandlerForTesting([] { return false; });
  PowerOff::SetHandlerForTesting([] { return false; });
  site = new FakeSite;
  // The site writes its client settings to a temporary file, and these are loaded as the current
  // server settings.
  const QString ini = QDir::tempPath() + QStringLiteral("/zestrel-screens-main.ini");
  site->WriteClientSettings(ini.toStdString());
  ServerSettings::SetCurrent(ServerSettings::FromFile(ini));
  // One key serves both as the profile's login key and as owner_key of each site archive, which
  // ties the three archives to the logged-in account.
  const std::string key = FakeAccounts::IssueKey(*site, FakeAccounts::kDemoMid);
  Profile::GetInstance()->SetCurrentUser("demo", FakeAccounts::kDemoMid, 2000000000, key, false);
  const char* titles[] = {"城市夜景延时摄影合集", "猫咪的一天", "周末骑行记录：沿着海岸线一路向南"};
  const int states[] = {0, -30, -2};
  for (int i = 0; i < 3; ++i) {
    FakeArchiveState::Archive archive;
    archive.owner_key = key;
    archive.title = titles[i];
    archive.state = states[i];
    archive.copyright = 1;
    archive.type_id = 24;
    archive.tags = "旅行,骑行";
    archive.description = "简介";
    archive.pubtime = "2026-12-01 20:30:00";
    FakeArchiveState::Part part;
    part.filename = "file_" + std::to_string(i);
    part.eptitle = "第一部分";
    part.index = 1;
    part.cid = i + 1;
    archive.parts.push_back(part);
    const qint64 aid = FakeArchiveState::Of(*site).AddArchive(archive);
    // The first archive's aid is kept so window_details can open that archive's details.
    if (i == 0) first_aid = aid;
  }
  LoggedOutFlag = false;
  ArchiveStore* store = ArchiveStore::GetInstance();
  // The login flag is cleared before the store reloads.
  store->Reload();
  const QString folder = QDir::tempPath() + QStringLiteral("/zestrel-screens-videos");
  QDir().mkpath(folder);
  struct Part {
    const char* title;
    qint64 size;
    qint64 offset;
    bool finished;
  };
  // The part's tree_id is read from archive after AddUgcInfo, so each part joins the archive just
  // added.
  auto add = [&](const char* title, int type, std::vector<std::string> tags,
                 std::vector<Part> parts) {
    ugcInfo archive;
    archive.title = title;
    archive.type_id = type;
    archive.tag = std::move(tags);
    archive.copyright = 1;
    store->AddUgcInfo(archive);
    int index = 1;
    for (const Part& p : parts) {
      videoInfo part;
      part.tree_id = archive.id;
      part.eptitle = p.title;
      // Parts are numbered in order from 1.
      part.index_order = index++;
      part.upload.filepath = (folder + QLatin1Char('/') + QString::fromUtf8(p.title) +
                              QStringLiteral(".mp4"))
                                 .toStdWString();
      part.upload.filesize = p.size;
      part.upload.offset = p.offset;
      part.upload.finished = p.finished;
      // Paused is always the opposite of finished, so no part is left uploading.
      part.upload.paused = !p.finished;
      part.upload.filename = "screens_file";
      part.upload.upload_url = "http://127.0.0.1:9/upload";
      store->AddVideoInfo(part);
    }
  };
  // The first part is complete at 734003200 of 734003200 bytes; the second stands at 419430400 of
  // 1048576000, that is 40%, and the other archive's part at 52428800 of 524288000, 10%.
  add("周末骑行记录：沿着海岸线一路向南", 24, {"骑行", "旅行", "海边"},
      {{"第一天 出发", 734003200, 734003200, true}, {"第二天 海岸公路", 1048576000, 419430400, false}});
  add("家常菜教程 红烧肉", -1, {}, {{"红烧肉 完整版", 524288000, 52428800, false}});
}

UiMainWindow* LoggedInWindow() {
  PrepareAccount();
  auto* window = new UiMainWindow;
  // The state monitor is stopped right after the window is built, before uploads are reloaded.
  window->StateMonitor()->Quit();
  window->ReloadUploads();
  window->TitleBar()->SetUserInfo("演示用户", L"");
  window->TitleBar()->sltLogin();
  window->TitleBar()->SetNotices({"投稿工具新版本上线：支持多个视频同时上传，断点续传更稳定"},
                                 {"http://example.com/notice"});
  // The navigation learns of the login and then selects its first item, the uploading page.
  window->Navigation()->sltGetLogin();
  window->Navigation()->SetCurrentItem(0);
  return window;
}

Screen window_out("main_window_logged_out", [] {
  // The logged-out window skips PrepareAccount and sets only the network check handler.
  NetworkCheck::SetHandlerForTesting([] { return false; });
  auto* window = new UiMainWindow;
  window->StateMonitor()->Quit();
  return window;
});

Screen window_uploading("main_window_uploading", [] { return LoggedInWindow(); });

// Runs the GUI loop until the page's requests are done (the window keeps
// its state monitor).
void Settle() {
  QElapsedTimer timer;
  timer.start();
  // Waits while more than one task is alive, for at most 20000 ms, each pass taking at most 20 ms.
  // Five more passes then let the results be painted.
  while (Task::LiveTaskCount() > 1 && timer.elapsed() < 20000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

Screen window_submitted("main_window_submitted", [] {
  UiMainWindow* window = LoggedInWindow();
  window->Navigation()->SetCurrentItem(1);
  Settle();
  return window;
});

Screen window_details("main_window_details", [] {
  UiMainWindow* window = LoggedInWindow();
  window->Navigation()->SetCurrentItem(1);
  Settle();
  PresentationInfo info;
  info.aid = first_aid;
  info.title = QString::fromUtf8("城市夜景延时摄影合集");
  info.state = 0;
  info.pubtime = QStringLiteral("2026-12-01 20:30");
  // The details page is opened with the first archive's aid, and Settle runs again so its own
  // requests finish.
  window->UploadedPanel()->sltEditInfo(info);
  Settle();
  return window;
});

// The warnings are dialogs over the main window; the window stays behind.
QWidget* ExitWarning(bool finished) {
  UiMainWindow* window = LoggedInWindow();
  ArchiveStore* store = ArchiveStore::GetInstance();
  // Works on a copy of every part: it sets finished to the chosen value and writes each upload
  // state back under the part's key.
  std::map<qint64, videoInfo> parts = store->GetAllVideoInfo();
  for (auto& entry : parts) {
    entry.second.upload.finished = finished;
    store->SetUploadState(entry.first, entry.second.upload);
  }
  window->show();
  // The window is shown before sltExit, and the last confirm dialog found among its children is
  // returned. If no dialog was made, the window itself is returned.
  window->sltExit();
  QList<UiConfirmDialog*> dialogs = window->findChildren<UiConfirmDialog*>();
  return dialogs.isEmpty() ? static_cast<QWidget*>(window) : dialogs.last();
}

Screen warning_uploads("exit_warning_uploads", [] { return ExitWarning(false); });
Screen warning_unsubmitted("exit_warning_unsubmitted", [] { return ExitWarning(true); });

}  // namespace
