// How the main window closes and ends: the two warnings, save and quit once,
// power-off only after the save.
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <atomic>

#include "MainWindowEnv.h"
#include "fakesite/FakeReplyGate.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditDetailInfo.h"
#include "foundation/ArchiveStore.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "lists/UiFunctionWidget.h"
#include "server/tasks/TaskMessages.h"
#include "lists/UiUploadingPanel.h"
#include "platform/PowerOff.h"
#include "server/upload/VideoUploadManager.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiExtendLineEdit.h"
#include "shell/UiMainWindow.h"
#include "shell/UiSystemTray.h"

namespace {

class MainWindowExitTest : public MainWindowTest {
 protected:
  void TearDown() override {
    UiSystemTray::SetAvailableForTesting(nullptr);
    PowerOff::SetHandlerForTesting([] { return false; });
    DestroyWindow();
    // The held address request ends only now, with no window to start it.
    if (site_) FakeReplyGate::Of(*site_).OpenAll();
    MainWindowTest::TearDown();
  }

  void SetReminders(bool uploading, bool unsubmitted, bool close_to_tray = false) {
    ProfileViewData view = Profile::GetInstance()->GetViewData();
    view.remind_with_uploading = uploading;
    view.remind_with_unsubmitted = unsubmitted;
    view.close_to_tray = close_to_tray;
    Profile::GetInstance()->SetViewData(view);
  }

  // Counts the engine's saves (on its own thread, before the window hears).
  // Counts the uploads' saves as the saving thread ends one, before the
  // window hears of it: the window's own connection is made again after
  // the count's, so that its queued call is posted once the count is in.
  void WatchSaves() {
    VideoUploadManager* manager = Window()->UploadManager();
    QObject::disconnect(manager, &VideoUploadManager::sigSavedToDB, Window(),
                        &UiMainWindow::sltSavedToDB);
    QObject::connect(manager, &VideoUploadManager::sigSavedToDB, [this] { ++saves_; });
    QObject::connect(manager, &VideoUploadManager::sigSavedToDB, Window(),
                     &UiMainWindow::sltSavedToDB);
  }

  // Logged in, the window shown, one archive of one part whose upload has
  // finished or not; returns the part.
  videoInfo OneArchive(bool finished) {
    LogIn();
    Window()->show();
    WatchSaves();
    EXPECT_TRUE(WaitForTasks());
    // The part never gets an upload address, so no upload can finish it
    // behind the test's back: its state is the one set here.
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/get_vupload_url");
    Window()->sltCreateNewArchive(MakeVideo("clip.mp4", 100));
    EXPECT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/get_vupload_url") == 1; }));
    ArchiveStore* store = ArchiveStore::GetInstance();
    EXPECT_EQ(store->GetAllVideoInfo().size(), 1u);
    videoInfo part = store->GetAllVideoInfo().begin()->second;
    part.upload = Window()->UploadManager()->ChangeUploadState(
        part.upload.id, [finished](uploadInfo& upload) { upload.finished = finished; });
    return part;
  }

  QStringList WarningTitles() const {
    QStringList titles;
    for (UiConfirmDialog* dialog : window_->findChildren<UiConfirmDialog*>())
      if (dialog->isVisible()) titles << dialog->TitleLabel()->text();
    return titles;
  }

  std::atomic<int> saves_{0};
};

TEST_F(MainWindowExitTest, ExitDecisionTable) {
  struct Case {
    const char* name;
    bool part_finished;     // the only part has uploaded
    bool archive_on_server; // the row is a local copy of a submitted archive
    bool remind_uploading;
    bool remind_unsubmitted;
    const char* warning;  // title shown, nullptr: saves and quits
  } const cases[] = {
      {"unfinished, reminder on", false, false, true, true, "Uncompleted upload work?"},
      {"unfinished, reminder off, uncommitted", false, false, false, true,
       "Unsubmitted archives exist, sure to exit?"},
      {"finished, uncommitted", true, false, true, true, "Unsubmitted archives exist, sure to exit?"},
      {"finished, uncommitted, reminder off", true, false, true, false, nullptr},
      {"both reminders off", false, false, false, false, nullptr},
      {"only a submitted archive's copy", true, true, true, true, nullptr},
      {"copy with an unfinished part", false, true, true, true, "Uncompleted upload work?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const videoInfo part = OneArchive(c.part_finished);
    UiMainWindow* window = Window();
    ArchiveStore* store = ArchiveStore::GetInstance();
    if (c.archive_on_server) {
      ugcInfo archive = store->GetUgcInfo(part.tree_id);
      archive.aid = 4242;
      archive.state = 0;
      store->UpdateUgcInfo(archive.id, archive);
    }
    SetReminders(c.remind_uploading, c.remind_unsubmitted);
    window->sltExit();
    if (c.warning) {
      EXPECT_EQ(WarningTitles(), QStringList{QString::fromUtf8(c.warning)});
      EXPECT_FALSE(window->IsExiting());
      // "wait" stays, the window comes back.
      window->hide();
      window->findChildren<UiConfirmDialog*>().first()->OkButton()->click();
      EXPECT_TRUE(window->isVisible());
      EXPECT_TRUE(WarningTitles().isEmpty());
      EXPECT_EQ(saves_, 0);
    } else {
      EXPECT_TRUE(WarningTitles().isEmpty());
      EXPECT_TRUE(window->IsExiting());
      EXPECT_TRUE(testutil::WaitUntil([&] { return !window->isVisible(); }));
      EXPECT_EQ(saves_, 1);
    }
    TearDown();
    SetUp();
    saves_ = 0;
  }
}

TEST_F(MainWindowExitTest, LeaveSavesAndQuitsOnce) {
  OneArchive(false);
  UiMainWindow* window = Window();
  SetReminders(true, true);

  window->close();  // close to tray off: the exit checks
  ASSERT_EQ(WarningTitles().size(), 1);
  window->findChildren<UiConfirmDialog*>().first()->CancelButton()->click();  // "leave"
  EXPECT_TRUE(window->IsExiting());
  // A second request while saving (a signal, the tray's exit) changes nothing.
  window->sltDoExit();
  window->sltExit();
  EXPECT_EQ(WarningTitles().size(), 1);
  EXPECT_TRUE(testutil::WaitUntil([&] { return !window->isVisible(); }));
  EXPECT_EQ(saves_, 1);
}

TEST_F(MainWindowExitTest, CloseHidesOnlyWithANotificationArea) {
  UiMainWindow* window = Window();
  window->show();
  SetReminders(false, false, true);
  int hidden = 0;
  QObject::connect(window, &UiMainWindow::sigCloseEvent, [&] { ++hidden; });

  UiSystemTray::SetAvailableForTesting([] { return true; });
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->IsExiting());
  EXPECT_EQ(hidden, 1);
  window->sltShowMain();
  EXPECT_TRUE(window->isVisible());

  // No notification area: the window would be lost, so it leaves instead.
  UiSystemTray::SetAvailableForTesting([] { return false; });
  window->close();
  EXPECT_TRUE(window->IsExiting());
  EXPECT_EQ(hidden, 1);
  EXPECT_TRUE(testutil::WaitUntil([&] { return !window->isVisible(); }));
}

// Leaving (the tray's "exit", a termination signal) while the editor is
// open on a stored archive: what was typed is in the save, as if the editor
// had been closed first.
TEST_F(MainWindowExitTest, LeavingWithTheEditorOpenKeepsWhatWasTyped) {
  SetReminders(false, false);
  const qint64 archive = OneArchive(false).tree_id;
  emit Window()->sigEditArchive(archive);
  UiEditArchive* editor = Window()->findChild<UiEditArchive*>();
  ASSERT_NE(editor, nullptr);
  editor->DetailPage()->TitleEdit()->SetText(QStringLiteral("typed"));
  Window()->sltExit();
  ASSERT_TRUE(testutil::WaitUntil([&] { return saves_ == 1; }));
  SQLite::Database db((home_->DataDir() + "/10001/ugc_info.db").toStdString(),
                      SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("SELECT title FROM archive").getString(), "typed");
}

TEST_F(MainWindowExitTest, PowerOffComesAfterTheSave) {
  struct Case {
    bool auto_shutdown;
    bool other_row;
    int power_offs;
  } const cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.auto_shutdown << c.other_row);
    LogIn();
    UiMainWindow* window = Window();
    window->show();
    WatchSaves();
    int power_offs = 0;
    int saves_seen = -1;
    PowerOff::SetHandlerForTesting([&] {
      ++power_offs;
      saves_seen = saves_;
      return true;
    });
    window->sltCreateNewArchive(MakeVideo("clip.mp4", 100));
    if (c.other_row) window->sltCreateNewArchive(MakeVideo("other.mp4", 200));
    ASSERT_TRUE(WaitForTasks());
    const qint64 archive_id = ArchiveStore::GetInstance()->GetAllUgcInfo().begin()->first;
    window->FunctionBar()->AutoShutdownBox()->setChecked(c.auto_shutdown);

    TaskResult committed;
    committed.id = archive_id;
    committed.aid_text = "9001";
    LRESULT answer = 0;
    window->HandleWindowMessage(WM_TASK_COMMIT_VIDEO, reinterpret_cast<WPARAM>(&committed), 0,
                                &answer);
    EXPECT_EQ(power_offs, 0);  // never before the save
    if (c.power_offs) {
      EXPECT_TRUE(window->IsExiting());
      EXPECT_TRUE(testutil::WaitUntil([&] { return !window->isVisible(); }));
      EXPECT_EQ(saves_seen, 1);
    } else {
      EXPECT_FALSE(window->IsExiting());
      testutil::PumpEvents();
    }
    EXPECT_EQ(power_offs, c.power_offs);
    TearDown();
    SetUp();
    saves_ = 0;
  }
}

}  // namespace
