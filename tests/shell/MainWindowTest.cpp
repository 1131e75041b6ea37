// The main window: start-up, page switching, the completion messages it
// handles and how it ends.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "MainWindowEnv.h"
#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "foundation/CurrentLogin.h"
#include "lists/UiNoVideoWidget.h"
#include "platform/MessageRegistry.h"
#include "foundation/ArchiveStore.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "lists/UiFunctionWidget.h"
#include "lists/UiSearchLineEdit.h"
#include "lists/UiUploadedPanel.h"
#include "editor/UiEditArchive.h"
#include "widgets/UiMenu.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadVideoItem.h"
#include "editor/UiEditDetailInfo.h"
#include "editor/UiEditVideoDialog.h"
#include "widgets/UiExtendLineEdit.h"
#include "lists/UiUploadWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"
#include "shell/UiSettingDialog.h"
#include "platform/PowerOff.h"
#include "server/endpoints/MonitorArchiveStateTask.h"
#include "server/transport/NetworkCheck.h"
#include "server/tasks/Task.h"
#include "server/tasks/TaskMessages.h"
#include "server/upload/VideoUploadManager.h"
#include "server/update/updateInfo.h"
#include "widgets/UiConfirmDialog.h"
#include "shell/UiMainWindow.h"
#include "shell/UiNavigationItem.h"
#include "shell/UiNavigationWidget.h"
#include "shell/UiNoticeButton.h"
#include "shell/UiSystemTray.h"
#include "shell/UiTitleBar.h"
#include "shell/UiPhotoButton.h"
#include "shell/UiUserLoginInfo.h"
#include "support/HostilePictures.h"
#include "support/ChosenMenuEntry.h"

namespace {

// A task that is never started: the window only stops it.
class ProbeTask : public Task {
 public:
  ProbeTask() : Task(0) {}

 protected:
  void Run() override {}
};

QString Zh(const char* text) { return QString::fromUtf8(text); }

TEST_F(MainWindowTest, StartsLoggedOutOnTheEmptyPage) {
  UiMainWindow* window = Window();
  EXPECT_EQ(window->size(), QSize(1030, 706));
  EXPECT_EQ(window->TitleBar()->size(), QSize(1020, 60));
  EXPECT_EQ(window->Navigation()->size(), QSize(170, 641));
  EXPECT_EQ(window->FunctionBar()->size(), QSize(850, 50));
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->EmptyPage()));
  EXPECT_FALSE(window->FunctionBar()->StartAllButton()->isEnabled());
  EXPECT_FALSE(window->FunctionBar()->PauseAllButton()->isEnabled());
  // Shown where the desktop has a notification area (never offscreen).
  EXPECT_EQ(window->Tray()->isVisible(), UiSystemTray::IsAvailable());
  ASSERT_NE(window->StateMonitor(), nullptr);
}

TEST_F(MainWindowTest, StartupRequestsOnlyWithTheNetwork) {
  StoreAccount();
  NetworkCheck::SetHandlerForTesting([] { return true; });
  UiMainWindow* window = Window();
  NetworkCheck::SetHandlerForTesting([] { return false; });
  // The renewal logs the stored account in and restores its (empty) uploads.
  ASSERT_TRUE(testutil::WaitUntil([&] { return !LoggedOutFlag && Count("/api/myinfo") == 1; }));
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/api/login/renewToken"), 1);
  EXPECT_EQ(Count("/api/archive/typelist"), 1);
  EXPECT_EQ(Count("/api/archive/missionlist"), 1);
  EXPECT_EQ(Count("/x/web-show/notice"), 1);
  EXPECT_EQ(Count("/winclient/uploader/lastest/config.txt"), 1);
  EXPECT_EQ(Count("/api/atp/all"), 1);  // after the renewal, with the account info
  EXPECT_TRUE(window->TitleBar()->UserButton()->isVisibleTo(window));
  EXPECT_FALSE(ArchiveStore::GetInstance()->GetPartionList().empty());
}

TEST_F(MainWindowTest, NoNetworkNoRequestsButTheMonitorRuns) {
  StoreAccount();
  quit_monitor_ = false;
  UiMainWindow* window = Window();
  window->StateMonitor()->SetPollInterval(std::chrono::milliseconds(5));
  // The monitor may already wait out the interval it started with.
  window->StateMonitor()->PollNow();
  ASSERT_TRUE(testutil::WaitUntil([&] { return window->StateMonitor()->PassCount() >= 2; }));
  window->StateMonitor()->Quit();
  ASSERT_TRUE(WaitForTasks());
  for (const FakeRequest& request : site_->Requests())
    EXPECT_NE(request.path.rfind("/api", 0), 0u) << request.path;  // none of the first requests
  EXPECT_EQ(Count("/winclient/uploader/lastest/config.txt"), 0);
  EXPECT_TRUE(LoggedOutFlag);
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->EmptyPage()));
}

TEST_F(MainWindowTest, SwitchPanelTable) {
  UiMainWindow* window = Window();
  UiFunctionWidget* bar = window->FunctionBar();
  QWidget* empty = reinterpret_cast<QWidget*>(window->EmptyPage());
  QWidget* uploading = reinterpret_cast<QWidget*>(window->UploadingPanel());
  QWidget* uploaded = reinterpret_cast<QWidget*>(window->UploadedPanel());
  int refreshes = 0;
  QObject::connect(window, &UiMainWindow::sigRefrashUploaded, [&] { ++refreshes; });
  auto mode = [&] {
    if (bar->RefreshButton()->isVisibleTo(bar)) return 1;
    if (bar->BackButton()->isVisibleTo(bar)) return 2;
    return 0;
  };

  // Logged out: always the empty page.
  for (int index : {0, 1, 2, 3, 7}) {
    window->sltSwitchPanel(index);
    EXPECT_EQ(window->CurrentPage(), empty) << index;
    EXPECT_FALSE(bar->StartAllButton()->isEnabled());
  }
  EXPECT_EQ(refreshes, 0);

  LogIn();
  window->sltSwitchPanel(0);  // no rows
  EXPECT_EQ(window->CurrentPage(), empty);
  EXPECT_FALSE(bar->StartAllButton()->isEnabled());
  EXPECT_EQ(mode(), 0);

  window->sltCreateNewArchive(MakeVideo("first.mp4", 1000));
  window->sltSwitchPanel(0);  // a row
  EXPECT_EQ(window->CurrentPage(), uploading);
  EXPECT_TRUE(bar->StartAllButton()->isEnabled());
  EXPECT_TRUE(bar->PauseAllButton()->isEnabled());

  window->sltSwitchPanel(1);  // the list
  EXPECT_EQ(window->CurrentPage(), uploaded);
  EXPECT_EQ(mode(), 1);
  EXPECT_EQ(refreshes, 1);

  window->UploadedPanel()->ShowView(1);  // the details shown
  window->sltSwitchPanel(1);
  EXPECT_TRUE(window->UploadedPanel()->IsDetailShown());
  EXPECT_EQ(mode(), 2);
  EXPECT_EQ(refreshes, 1);

  window->sltSwitchPanel(0);
  window->sltSwitchPanel(2);
  EXPECT_EQ(window->CurrentPage(), uploaded);
  EXPECT_EQ(mode(), 2);

  window->sltSwitchPanel(3);  // the list from its start, reloaded
  EXPECT_FALSE(window->UploadedPanel()->IsDetailShown());
  EXPECT_EQ(window->CurrentPage(), uploaded);
  EXPECT_EQ(mode(), 1);
  EXPECT_EQ(refreshes, 2);

  window->sltSwitchPanel(9);  // other values: the bar only
  EXPECT_EQ(window->CurrentPage(), uploaded);
  EXPECT_EQ(mode(), 1);
}

// A review result reloads the submitted list when that list is on screen,
// so its tile shows the new state without "刷新"; elsewhere nothing is asked.
TEST_F(MainWindowTest, AReviewResultReloadsTheSubmittedListOnScreen) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  UiMainWindow* window = Window();
  window->sltCreateNewArchive(MakeVideo("first.mp4", 1000));
  ASSERT_TRUE(WaitForTasks());
  UiUploadedPanel* panel = window->UploadedPanel();
  const std::string title = "my archive";
  struct Case {
    const char* name;
    std::function<void()> show;
    bool reloads;
  } const cases[] = {
      {"the submitted list", [&] { window->sltSwitchPanel(1); }, true},
      {"the uploading page", [&] { window->sltSwitchPanel(0); }, false},
      {"an archive's details",
       [&] {
         window->sltSwitchPanel(1);
         ASSERT_TRUE(WaitForTasks());
         panel->ShowView(UiUploadedPanel::kDetailView);
       },
       false},
      {"a search's list", [&] {
         window->sltSwitchPanel(3);
         ASSERT_TRUE(WaitForTasks());
         window->sltSearchUpdatedFunction(QStringLiteral("my"));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.show();
    ASSERT_TRUE(WaitForTasks());
    const int lists = Count("/api/archive/all");
    const int searches = Count("/api/search/adminSubVideo");
    const int page = panel->Page();
    LRESULT answer = 0;
    EXPECT_TRUE(window->HandleWindowMessage(WM_TASK_MONITOR_ARCHIVE_STATE,
                                            reinterpret_cast<WPARAM>(&title), 1, &answer));
    ASSERT_TRUE(WaitForTasks());
    const int asked = Count("/api/archive/all") - lists + Count("/api/search/adminSubVideo") - searches;
    EXPECT_EQ(asked, c.reloads ? 1 : 0);
    EXPECT_EQ(panel->Page(), page);
    EXPECT_TRUE(NoticeTexts().join(' ').contains(QStringLiteral("check success")));
    CloseDialogs();
  }
}

// Completion messages: effect, and the task stopped (but the monitor's).
TEST_F(MainWindowTest, CompletionMessageDispatch) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  UiMainWindow* window = Window();
  CloseDialogs();
  std::vector<std::string> notices = {"one notice"};
  std::vector<std::string> links = {"http://example.com/n"};
  std::vector<partionInfo> partitions(1);
  partitions[0].id = 77;
  partitions[0].name = "games";
  const std::string title = "reviewed";

  struct Case {
    const char* name;
    UINT message;
    bool with_result;
    int code;
    bool stopped;
    std::function<void()> fill;
    std::function<void()> check;
  };
  TaskResult result;
  const Case cases[] = {
      {"notice", WM_TASK_GET_NOTICE, true, 5, true,
       [&] {
         result.notices = &notices;
         result.links = &links;
       },
       [&] { EXPECT_TRUE(window->TitleBar()->NoticeButton()->isVisibleTo(window)); }},
      {"notice without result", WM_TASK_GET_NOTICE, false, 0, true, nullptr, nullptr},
      {"partitions", WM_TASK_GET_PARTION, true, 0, true, [&] { result.partitions = &partitions; },
       [&] { EXPECT_EQ(ArchiveStore::GetInstance()->GetPartionList().size(), 1u); }},
      {"partitions refused", WM_TASK_GET_PARTION, true, -1, true,
       [&] { result.partitions = &partitions; }, nullptr},
      {"user info", WM_TASK_GET_USER_INFO, true, 0, true, [&] { result.user_name = "demo user"; },
       [&] {
         EXPECT_TRUE(window->TitleBar()->UserButton()->isVisibleTo(window));
         EXPECT_EQ(window->TitleBar()->UserButton()->NameLabel()->text(), QStringLiteral("demo user"));
       }},
      {"commit without result", WM_TASK_COMMIT_VIDEO, false, 0, true, nullptr,
       [&] { EXPECT_TRUE(ConfirmTexts().isEmpty()); }},
      {"commit refused", WM_TASK_COMMIT_VIDEO, true, 21001, true, [&] { result.id = 5; },
       [&] { EXPECT_EQ(ConfirmTexts(), QStringList{Zh("上传失败")}); }},
      {"edit refused", WM_TASK_MODIFY_VIDEO, true, 3, true,
       [&] { result.message = "title too long"; },
       [&] { EXPECT_EQ(ConfirmTexts(), QStringList{QStringLiteral("title too long")}); }},
      {"order refused", WM_TASK_MODIFY_VIDEO_INDEX, true, 3, true, nullptr,
       [&] { EXPECT_EQ(ConfirmTexts(), QStringList{Zh("调整视频顺序失败")}); }},
      {"edit accepted", WM_TASK_MODIFY_VIDEO, true, 0, true, [&] { result.title = "my archive"; },
       [&] { EXPECT_TRUE(NoticeTexts().join(' ').contains(QStringLiteral("my archive"))); }},
      {"records posted", WM_TASK_POST_RECORDS, false, 0, true, nullptr, nullptr},
      {"part stored", WM_TASK_STORE_ARCHIVE_INFO, false, 0, true, nullptr, nullptr},
      {"log uploaded", WM_TASK_UPLOAD_LOG_FILE, false, 0, true, nullptr, nullptr},
      {"feedback", WM_TASK_FEEDBACK_ADD, false, 0, true, nullptr, nullptr},
      {"templates", WM_TASK_GET_USER_TEMPLATE, true, 0, true,
       [&] { result.templates.resize(2); },
       [&] { EXPECT_EQ(ArchiveStore::GetInstance()->GetTemplateList().size(), 2u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    result = TaskResult();
    result.code = c.code;
    if (c.fill) c.fill();
    auto task = std::make_shared<ProbeTask>();
    LRESULT answer = 0;
    EXPECT_TRUE(window->HandleWindowMessage(
        c.message, c.with_result ? reinterpret_cast<WPARAM>(&result) : 0,
        reinterpret_cast<LPARAM>(task.get()), &answer));
    EXPECT_EQ(task->StopRequested(), c.stopped);
    if (c.check) c.check();
    CloseDialogs();
  }

  // The monitor's title: a pop-up, and the monitor keeps running.
  LRESULT answer = 0;
  EXPECT_TRUE(window->HandleWindowMessage(WM_TASK_MONITOR_ARCHIVE_STATE,
                                          reinterpret_cast<WPARAM>(&title), 0, &answer));
  EXPECT_TRUE(NoticeTexts().join(' ').contains(QStringLiteral("check failed")));
  CloseDialogs();
  EXPECT_TRUE(window->HandleWindowMessage(WM_TASK_MONITOR_ARCHIVE_STATE,
                                          reinterpret_cast<WPARAM>(&title), 1, &answer));
  EXPECT_TRUE(NoticeTexts().join(' ').contains(QStringLiteral("check success")));
  CloseDialogs();

  // Messages addressed to other windows fall through and are not stopped.
  auto other = std::make_shared<ProbeTask>();
  EXPECT_FALSE(window->HandleWindowMessage(WM_TASK_LOGIN, 0, reinterpret_cast<LPARAM>(other.get()),
                                           &answer));
  EXPECT_FALSE(other->StopRequested());
}

TEST_F(MainWindowTest, FailedAccountInfoKeepsTheLogoutAtHand) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  UiMainWindow* window = Window();
  window->TitleBar()->sltLogout();
  TaskResult failed;  // no name: the request failed on the way
  LRESULT answer = 0;
  window->HandleWindowMessage(WM_TASK_GET_USER_INFO, reinterpret_cast<WPARAM>(&failed), 0, &answer);
  // The account button (with its logout menu) says what went wrong.
  UiUserLoginInfo* user = window->TitleBar()->UserButton();
  EXPECT_TRUE(user->isVisibleTo(window));
  EXPECT_FALSE(window->TitleBar()->LoginButton()->isVisibleTo(window));
  EXPECT_EQ(user->NameLabel()->text(), QStringLiteral("get info error"));
  ASSERT_TRUE(user->menu());
  ASSERT_FALSE(user->menu()->actions().isEmpty());

  // Its "logout" logs out; a late answer then shows no account.
  const int member = CurrentLogin::Member();
  user->menu()->actions().first()->trigger();
  ASSERT_TRUE(LoggedOutFlag);
  SendAsTaskOf(member, WM_TASK_GET_USER_INFO, reinterpret_cast<WPARAM>(&failed));
  EXPECT_FALSE(user->isVisibleTo(window));
  EXPECT_TRUE(window->TitleBar()->LoginButton()->isVisibleTo(window));
}

// The account info asked for at one login and answered after that user
// logged out and another logged in names the earlier account (or its
// failure): the title bar keeps the account now logged in.
TEST_F(MainWindowTest, AccountInfoOfAnEarlierLoginIsNotShownToTheNextUser) {
  constexpr int kOtherMid = 10002;
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/api/myinfo");
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/myinfo") == 1; }));
  window->sltLogout();

  LogInAsOther(kOtherMid);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/myinfo") == 2; }));

  UiUserLoginInfo* user = window->TitleBar()->UserButton();
  ASSERT_TRUE(gate.Release("/api/myinfo", 1));  // the second login's answer first
  ASSERT_TRUE(testutil::WaitUntil(
      [&] { return user->NameLabel()->text() == QStringLiteral("second user"); }));
  gate.Open("/api/myinfo");  // then the first login's
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(user->NameLabel()->text(), QStringLiteral("second user"));
  EXPECT_TRUE(user->isVisibleTo(window));
}

// One member's templates asked for at their login and answered after they
// logged out and another member logged in are dropped: the next member's
// template picker never holds the earlier member's private templates.
TEST_F(MainWindowTest, TemplatesOfAnEarlierLoginAreNotTheNextMembers) {
  constexpr int kOtherMid = 10002;
  FakeArchiveState& state = FakeArchiveState::Of(*site_);
  state.SetTemplates(nlohmann::json::parse(R"([{"tid":1,"name":"first's own","title":"a"}])"));
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/api/atp/all");
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/atp/all") == 1; }));
  window->sltLogout();
  LogInAsOther(kOtherMid);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/atp/all") == 2; }));

  // The first member's request is answered last, with the first's list.
  state.SetTemplates(nlohmann::json::parse(R"([{"tid":2,"name":"second's own","title":"b"}])"));
  ASSERT_TRUE(gate.Release("/api/atp/all", 1));
  ASSERT_TRUE(testutil::WaitUntil(
      [] { return ArchiveStore::GetInstance()->GetTemplateList().size() == 1; }));
  state.SetTemplates(nlohmann::json::parse(R"([{"tid":1,"name":"first's own","title":"a"}])"));
  gate.Open("/api/atp/all");
  ASSERT_TRUE(WaitForTasks());
  const std::vector<templateInfo> held = ArchiveStore::GetInstance()->GetTemplateList();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].name, "second's own");
}

// A logout takes the member's open editors and templates with it: the next
// member sees neither (not even while their own templates are on their
// way) and cannot submit into them; what was typed into a stored archive
// or part stays with its member.
TEST_F(MainWindowTest, EditorsAndTemplatesLeaveWithTheLogout) {
  constexpr int kOtherMid = 10002;
  FakeArchiveState::Of(*site_).SetTemplates(
      nlohmann::json::parse(R"([{"tid":1,"name":"first's own","title":"a"}])"));
  LogIn();
  UiMainWindow* window = Window();
  window->sltCreateNewArchive(MakeVideo("one.mp4", 500));
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(ArchiveStore::GetInstance()->GetTemplateList().size(), 1u);
  UiUploadingVideoWidget* row = window->findChild<UiUploadingVideoWidget*>();
  ASSERT_NE(row, nullptr);
  const qint64 archive = row->GetArchiveId();
  ASSERT_EQ(row->FileList()->Items().size(), 1u);
  const qint64 part = row->FileList()->Items()[0]->GetVideoId();

  for (bool part_editor : {false, true}) {
    SCOPED_TRACE(part_editor ? "part editor" : "archive editor");
    if (part_editor) {
      UiUploadVideoItem* item = row->FileList()->Items()[0];
      {
        ChosenMenuEntry chosen(QStringLiteral("edit"));
        row->FileList()->sltMenuOpt(item->geometry().center());
      }
      UiEditVideoDialog* dialog = window->findChild<UiEditVideoDialog*>();
      ASSERT_NE(dialog, nullptr);
      dialog->TitleEdit()->SetText(QStringLiteral("typed part"));
    } else {
      emit window->sigEditArchive(archive);
      UiEditArchive* editor = window->findChild<UiEditArchive*>();
      ASSERT_NE(editor, nullptr);
      editor->DetailPage()->TitleEdit()->SetText(QStringLiteral("typed archive"));
    }
  }

  FakeReplyGate::Of(*site_).Hold("/api/atp/all");
  window->sltLogout();
  testutil::PumpEvents();
  for (QWidget* shown : window->findChildren<QWidget*>()) {
    if (shown->isHidden()) continue;
    EXPECT_EQ(qobject_cast<UiEditArchive*>(shown), nullptr);
    EXPECT_EQ(qobject_cast<UiEditVideoDialog*>(shown), nullptr);
  }
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).title, "typed archive");
  EXPECT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(part).eptitle, "typed part");
  EXPECT_EQ(Count("/api/archive/add"), 0);

  LogInAsOther(kOtherMid);
  EXPECT_TRUE(ArchiveStore::GetInstance()->GetTemplateList().empty());
  FakeReplyGate::Of(*site_).Open("/api/atp/all");
  ASSERT_TRUE(WaitForTasks());
}

TEST_F(MainWindowTest, RenewalAfterALoginIsIgnored) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  UiMainWindow* window = Window();
  window->sltCreateNewArchive(MakeVideo("one.mp4", 500));
  ASSERT_TRUE(WaitForTasks());
  const int rows = window->UploadingPanel()->GetArchiveCount();
  // The renewal was started at start-up, while nobody was logged in.
  SendAsTaskOf(CurrentLogin::kNobody, WM_TASK_RENEW_TOKEN, 0);  // code 0, late
  EXPECT_FALSE(LoggedOutFlag);
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), rows);
  SendAsTaskOf(CurrentLogin::kNobody, WM_TASK_RENEW_TOKEN, 100);
  EXPECT_FALSE(LoggedOutFlag);  // the user logged in by hand stays
  // Restoring twice lists each archive once.
  window->ReloadUploads();
  window->ReloadUploads();
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), rows);
}

// The renewal started at start-up is answered after the user logged in by
// hand and out again: the logged-out time it was started in has ended, and
// the client stays logged out.
TEST_F(MainWindowTest, RenewalAnsweredAfterALoginAndLogoutIsDropped) {
  UiMainWindow* window = Window();
  const int logins = CurrentLogin::Logins();
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  window->sltLogout();
  ASSERT_TRUE(LoggedOutFlag);
  MessageRegistry::Send(window->MessageHandle(), WM_TASK_RENEW_TOKEN, 0, 0, [logins] {
    return CurrentLogin::Member() == CurrentLogin::kNobody && CurrentLogin::Logins() == logins;
  });
  EXPECT_TRUE(LoggedOutFlag);
  EXPECT_TRUE(window->CurrentPage() == window->EmptyPage());
}

TEST_F(MainWindowTest, RenewalResultsWhileLoggedOut) {
  UiMainWindow* window = Window();
  LRESULT answer = 0;
  window->HandleWindowMessage(WM_TASK_RENEW_TOKEN, 100, 0, &answer);
  EXPECT_TRUE(LoggedOutFlag);
  EXPECT_FALSE(window->Navigation()->UploadedItem()->isEnabled());
  StoreAccount();
  window->HandleWindowMessage(WM_TASK_RENEW_TOKEN, 0, 0, &answer);
  EXPECT_FALSE(LoggedOutFlag);
  EXPECT_TRUE(window->Navigation()->UploadedItem()->isEnabled());
  ASSERT_TRUE(testutil::WaitUntil([&] { return Count("/api/myinfo") == 1 && Count("/api/atp/all") == 1; }));
}

TEST_F(MainWindowTest, UpdateResults) {
  UiMainWindow* window = Window();
  struct Case {
    const char* name;
    bool startup;
    bool failed;
    bool list_read;
    const char* version;
    bool remind;
    const char* confirm;  // nullptr: none
    bool dialog;
  } const cases[] = {
      {"manual, failed", false, true, false, "", true, "net error, get update info failed", false},
      {"startup, failed", true, true, false, "", true, nullptr, false},
      {"manual, nothing newer", false, false, false, "1.0.0.0", true, "no new version", false},
      {"startup, nothing newer", true, false, false, "1.0.0.0", true, nullptr, false},
      {"manual, newer still downloading", false, false, false, "9.9.9.9", true,
       "new version is downloading, pls check again later", false},
      {"manual, newer ready", false, false, true, "9.9.9.9", false, nullptr, true},
      {"startup, newer ready, reminder off", true, false, true, "9.9.9.9", false, nullptr, false},
      {"startup, newer ready, reminder on", true, false, true, "9.9.9.9", true, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileViewData view = Profile::GetInstance()->GetViewData();
    view.remind_update = c.remind;
    Profile::GetInstance()->SetViewData(view);
    updateInfo info;
    info.startup = c.startup;
    info.failed = c.failed;
    info.list_read = c.list_read;
    info.version = c.version;
    if (c.list_read) {
      info.exeurl = "/tmp/setup.bin";
      info.feature = {L"faster uploads"};
    }
    const int dialogs_before = window->findChildren<UiBaseDialog*>().size();
    LRESULT answer = 0;
    window->HandleWindowMessage(WM_TASK_GET_UPDATE_INFO, reinterpret_cast<WPARAM>(&info), 0, &answer);
    EXPECT_EQ(ConfirmTexts(), c.confirm ? QStringList{QString::fromUtf8(c.confirm)} : QStringList());
    const int dialogs = window->findChildren<UiBaseDialog*>().size() - dialogs_before -
                        ConfirmTexts().size();
    EXPECT_EQ(dialogs, c.dialog ? 1 : 0);
    for (UiBaseDialog* dialog : window->findChildren<UiBaseDialog*>()) delete dialog;
  }
}

TEST_F(MainWindowTest, SearchGoesToTheSubmittedPage) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  window->FunctionBar()->SearchBox()->SetText(QString::fromUtf8(" 猫 "));
  window->FunctionBar()->SearchBox()->SearchButton()->click();
  EXPECT_TRUE(window->UploadedPanel()->IsSearching());
  EXPECT_EQ(window->UploadedPanel()->Keyword(), QString::fromUtf8(" 猫 "));
  ASSERT_TRUE(WaitForTasks());
  const FakeRequest search = site_->LastRequestTo("/api/search/adminSubVideo");
  EXPECT_EQ(FakeSite::PercentDecode(search.Param("keyword")), " 猫 ");
  EXPECT_EQ(search.Param("pagesize"), "12");
  EXPECT_EQ(search.Param("page"), "1");
  // Logging out leaves the search: box, keyword and mode.
  window->sltLogout();
  EXPECT_TRUE(window->FunctionBar()->SearchBox()->Text().isEmpty());
  EXPECT_FALSE(window->UploadedPanel()->IsSearching());
  EXPECT_TRUE(window->UploadedPanel()->Keyword().isEmpty());
}

TEST_F(MainWindowTest, TrayMenuReachesTheWindow) {
  UiMainWindow* window = Window();
  ProfileViewData view = Profile::GetInstance()->GetViewData();
  view.close_to_tray = true;
  Profile::GetInstance()->SetViewData(view);
  UiSystemTray::SetAvailableForTesting([] { return true; });
  window->show();
  window->close();
  EXPECT_FALSE(window->isVisible());
  window->Tray()->OpenAction()->trigger();
  EXPECT_TRUE(window->isVisible());
  window->Tray()->ExitAction()->trigger();  // nothing to warn about: leaves
  UiSystemTray::SetAvailableForTesting(nullptr);
  EXPECT_TRUE(window->IsExiting());
  EXPECT_TRUE(testutil::WaitUntil([&] { return !window->isVisible(); }));
}

// The pages and dialogs connect to the window by name, checked: every name
// they ask for exists here.
TEST_F(MainWindowTest, PagesAndDialogsFindTheirConnections) {
  testutil::ScopedLogFile log;
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  window->sltCreateNewArchive(MakeVideo("wired.mp4", 100));
  ASSERT_TRUE(WaitForTasks());
  window->sltShowSetting();
  UiSettingDialog* settings = window->findChild<UiSettingDialog*>();
  ASSERT_NE(settings, nullptr);
  settings->UpdateButton()->click();  // the window's manual update check
  ASSERT_TRUE(testutil::WaitUntil(
      [&] { return Count("/winclient/uploader/lastest/config.txt") == 1; }));
  settings->close();

  const std::vector<UiUploadingVideoWidget*> rows = window->UploadingPanel()->Body()->Rows();
  ASSERT_EQ(rows.size(), 1u);
  rows[0]->EditButton()->click();  // the archive editor
  UiEditArchive* editor = nullptr;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* found = qobject_cast<UiEditArchive*>(widget)) editor = found;
  ASSERT_NE(editor, nullptr);
  editor->sltClose();  // sends the archive to the window, which finds it incomplete
  ASSERT_TRUE(WaitForTasks());
  CloseDialogs();
  EXPECT_EQ(Count("/api/archive/add"), 0);
  EXPECT_FALSE(log.Contains("no connection from")) << log.Text();
  EXPECT_FALSE(log.Contains("connection failed")) << log.Text();
  EXPECT_FALSE(log.Contains("the window has no")) << log.Text();
}

TEST_F(MainWindowTest, SecondStartShowsTheWindow) {
  UiMainWindow* window = Window();
  window->hide();
  COPYDATASTRUCT data;
  const char text[] = "showMainWindow";
  data.lpData = text;
  data.cbData = sizeof(text);
  LRESULT answer = 0;
  EXPECT_TRUE(window->HandleWindowMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), &answer));
  EXPECT_TRUE(window->isVisible());
  const char other[] = "other";
  data.lpData = other;
  EXPECT_FALSE(window->HandleWindowMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), &answer));
  EXPECT_FALSE(window->HandleWindowMessage(WM_COPYDATA, 0, 0, &answer));
}

// The window's own paint (frame, shadow, white inside) of a part of it, as a
// row repainting itself asks for, shows what the whole window's paint shows
// there: near the edges, across them and well inside. (Antialiased edges
// come out a shade apart when clipped differently; a shadow line is 10 to 60
// of 255 in alpha against white.)
// The frame's corners are rounded by a roundness of 5 relative to the
// window's size (about 16 px), as the dialogs' are, not by 5 px.
TEST_F(MainWindowTest, FrameCornersAreRoundedRelativeToTheSize) {
  UiMainWindow* window = Window();
  QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  window->render(&image, QPoint(), QRegion(window->rect()), QWidget::DrawWindowBackground);
  const QRgb white = QColor(Qt::white).rgba();
  const int w = window->width();
  const int h = window->height();
  struct Case {
    QPoint point;
    bool white;
  } const cases[] = {
      {{8, 8}, false},          {{w - 9, 8}, false},      {{8, h - 9}, false},
      {{w - 9, h - 9}, false},  {{9, 9}, false},          {{8, 40}, true},
      {{40, 8}, true},          {{w - 9, h - 40}, true},  {{25, 25}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(image.pixel(c.point) == white, c.white) << c.point.x() << "," << c.point.y();
  }
}

TEST_F(MainWindowTest, PaintOfAPartMatchesThePaintOfTheWhole) {
  UiMainWindow* window = Window();
  const QSize size = window->size();
  auto paint = [&](const QRegion& region) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The part lands at its own place in the picture.
    window->render(&image, region.boundingRect().topLeft(), region,
                   QWidget::DrawWindowBackground);
    return image;
  };
  const QImage whole = paint(QRegion(QRect(QPoint(), size)));
  ASSERT_EQ(whole.pixel(500, 300), QColor(Qt::white).rgba());
  ASSERT_NE(whole.pixel(2, 300), QColor(Qt::white).rgba());  // the shadow

  std::vector<QRect> parts;
  for (int in = 0; in <= 34; in += in < 14 ? 1 : 4) {
    parts.push_back(QRect(in, in, 40, 30));                                  // top left
    parts.push_back(QRect(size.width() - 40 - in, in, 40, 30));              // top right
    parts.push_back(QRect(in, size.height() - 30 - in, 40, 30));             // bottom left
    parts.push_back(QRect(size.width() - 40 - in, size.height() - 30 - in, 40, 30));
    parts.push_back(QRect(400, in, 60, 20));                                 // top edge
    parts.push_back(QRect(in, 300, 20, 60));                                 // left edge
  }
  parts.push_back(QRect(11, 31, 20, 20));      // beside the rounded corners
  parts.push_back(QRect(31, 11, 20, 20));
  parts.push_back(QRect(size.width() - 31, size.height() - 51, 20, 20));
  parts.push_back(QRect(180, 120, 840, 90));  // a file row's place
  parts.push_back(QRect(10, 10, size.width() - 20, size.height() - 20));
  for (const QRect& part : parts) {
    const QImage piece = paint(QRegion(part));
    int apart = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      for (int x = part.left(); x <= part.right(); ++x) {
        const QRgb a = piece.pixel(x, y);
        const QRgb b = whole.pixel(x, y);
        apart = std::max({apart, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      }
    }
    EXPECT_LE(apart, 3) << part.x() << "," << part.y() << " " << part.width() << "x"
                        << part.height();
  }
}

TEST_F(MainWindowTest, LogoutRemovesTheKeyFromTheProfileFile) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  Window()->sltLogout();
  QByteArray file = testutil::ReadFile(Profile::GetInstance()->FilePath());
  for (char& c : file) c = static_cast<char>(static_cast<unsigned char>(c) ^ Profile::Mask());
  ASSERT_FALSE(file.isEmpty());
  EXPECT_FALSE(file.contains(QByteArray::fromStdString(access_key_)));
  EXPECT_EQ(Profile::GetInstance()->GetCurrentMid(), -1);
  EXPECT_EQ(Profile::GetInstance()->GetUserNames(), std::vector<std::string>{"demo"});
}

// No login attempt's cookies outlive a logout, not even those of an attempt
// that a killed client left behind; the account's own jar stays.
TEST_F(MainWindowTest, LogoutLeavesNoLoginAttemptsCookies) {
  const QString data = home_->DataDir();
  const QString account_jar = data + "/" + QString::number(FakeAccounts::kDemoMid) + "/cookie.txt";
  const QStringList left = {data + "/login_cookie.txt", data + "/login_cookie_Ab3dE9.txt"};
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  for (const QString& path : left + QStringList{account_jar})
    ASSERT_TRUE(testutil::WriteFileBytes(path, "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tleft\n"));
  Window()->sltLogout();
  for (const QString& path : left) EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
  EXPECT_TRUE(QFile::exists(account_jar));
}

}  // namespace

namespace {

// The face picture the account server names is the site's: a picture that
// declares 60,000 x 60,000 pixels, or an SVG named like a picture that
// draws a local file, shows the default face and costs no memory. The
// parameter picks one of testutil::HostilePictures.
class HostileFaceTest : public MainWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(HostileFaceTest, ShowsTheDefaultFace) {
  const QString secret = home_->Home() + "/secret.png";
  ASSERT_TRUE(testutil::WriteFileBytes(secret, testutil::PictureBytes(24, 24, Qt::red)));
  const QByteArray bytes = testutil::HostilePictures(secret)[GetParam()].bytes;
  site_->Route("GET", "/face/([0-9]+)\\.bmp", [bytes](const FakeRequest&, httplib::Response& res) {
    res.set_content(bytes.toStdString(), "image/png");
  });
  UiPhotoButton default_face;
  const QImage expected = default_face.pixmap(Qt::ReturnByValue).toImage();
  testutil::ScopedLogFile log;
  testutil::FileOpenWatch watch(secret);
  ASSERT_TRUE(watch.Armed());
  testutil::PeakMemory memory;
  LogIn();
  UiPhotoButton* face = Window()->TitleBar()->UserButton()->Face();
  ASSERT_TRUE(testutil::WaitUntil([&] { return face->PhotoPath().find(L".bmp") != std::wstring::npos; }));
  ASSERT_TRUE(WaitForTasks());
  EXPECT_TRUE(log.Contains("picture refused"));
  EXPECT_EQ(expected, face->pixmap(Qt::ReturnByValue).toImage());
  EXPECT_LT(memory.RiseKb(), 64 * 1024);
  EXPECT_FALSE(watch.Opened());
}

INSTANTIATE_TEST_SUITE_P(Pictures, HostileFaceTest, ::testing::Range(0, 3));

}  // namespace
