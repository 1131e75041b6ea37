// The local copy of a submitted archive while one of its requests is on
// its way (its edit, part order or a part's addition): what the user does
// to it, on the uploading page, on the submitted page or by leaving, is
// refused with a word of why or kept, never lost.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <vector>
#include <ctime>

#include "MainWindowUploadEnv.h"
#include "editor/UiEditVideoDialog.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/FileChooser.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "editor/UiEditArchive.h"
#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeUploads.h"
#include "foundation/ArchiveStore.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "lists/UiUploadedPanel.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadVideoItem.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"
#include "server/upload/VideoUploadManager.h"
#include "shell/UiMainWindow.h"
#include "widgets/UiExtendLineEdit.h"
#include "support/ChosenMenuEntry.h"
#include "widgets/UiTransparentInformDialog.h"

namespace {

class MainWindowHeldCopyTest : public MainWindowUploadEnv {
 protected:
  void TearDown() override {
    FileChooser::SetHandlerForTesting(
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    if (site_) FakeReplyGate::Of(*site_).OpenAll();
    MainWindowUploadEnv::TearDown();
  }

  // Logged in, with a local copy (one part, up) of a submitted archive on
  // the uploading page, held by its part order: the copy's edit is sent and
  // taken, then its order, which the site holds until the test opens
  // /api/archive/updateIndex. Sets the site's aid and the copy's id.
  void ShowHeldCopy(qint64* aid, qint64* archive) {
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    *aid = SiteArchive({{"done", "done", "", 1, 1}});
    *archive = StoreArchive(true, *aid);
    StorePart(*archive, "done", 1, true, false, true, 1000, 0, false);
    Restore();
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/edit");
    Window()->sltSubmit(*archive);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/edit") == 1; }));
    gate.Hold("/api/archive/updateIndex");
    gate.Open("/api/archive/edit");
    ASSERT_TRUE(
        testutil::WaitUntil([&] { return gate.Waiting("/api/archive/updateIndex") == 1; }));
    ASSERT_TRUE(Window()->IsHeld(*archive));
  }
};

// Two new files of the local copy of a submitted archive are being added to
// the site at once. The first one's answer does not send the part order
// while the second one's addition is still on its way (the archive is
// held): the order would name a file the site does not have yet.
TEST_F(MainWindowHeldCopyTest, PartOrderWaitsForTheOtherAddingOnItsWay) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = SiteArchive({{"p1", "p1", "", 1, 1}});
  const qint64 archive = StoreArchive(true, aid);
  StorePart(archive, "p1", 1, true, false, true, 1000, 1000, false);
  const qint64 a = StorePart(archive, "a", 2, true).upload.id;
  const qint64 b = StorePart(archive, "b", 3, true).upload.id;
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/api/archive/video/add");
  Restore();  // which adds both files
  window->sltStartItem(a);  // nothing more while they are on their way
  window->sltStartItem(b);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/video/add") == 2; }));
  ASSERT_TRUE(gate.ReleaseWhere("/api/archive/video/add", "filename", "a"));
  ASSERT_TRUE(testutil::WaitUntil(
      [&] { return ArchiveStore::GetInstance()->GetVideoInfo(a).IsOnSite(); }));
  // b's adding is still on its way: the archive is held, nothing else goes.
  EXPECT_TRUE(window->IsHeld(archive));
  testutil::WaitUntil([&] { return Count("/api/archive/updateIndex") > 0; },
                      std::chrono::milliseconds(500));
  EXPECT_EQ(Count("/api/archive/updateIndex"), 0);

  gate.Open("/api/archive/video/add");
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join(", ").toStdString();
  EXPECT_EQ(SiteParts(aid, "a"), 1);
  EXPECT_EQ(SiteParts(aid, "b"), 1);
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
}

// The local copy of a submitted archive has its part order on the way (the
// copy is held). A file the user adds to that archive on the submitted
// page is refused with the notice: the order's success takes the copy off
// the page, and a file put into it would go with it.
TEST_F(MainWindowHeldCopyTest, AFileAddedOnTheSubmittedPageToAHeldCopyIsRefused) {
  qint64 aid = -1;
  qint64 archive = -1;
  ShowHeldCopy(&aid, &archive);
  UiMainWindow* window = Window();
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);

  gate.Hold("/get_vupload_url");
  window->sltAddPartFromUploaded(aid, MakeVideo("new file.mp4", 700));
  QCoreApplication::processEvents();
  const bool refused = ToastShown("archive is on its way, pls wait");

  gate.Open("/api/archive/updateIndex");
  ASSERT_TRUE(testutil::WaitUntil([&] { return !window->IsHeld(archive); }));
  QCoreApplication::processEvents();
  bool kept = false;
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllVideoInfo())
    if (entry.second.eptitle == "new file") kept = true;
  EXPECT_TRUE(refused);
  EXPECT_FALSE(kept);
}

// Leaving (the tray's "exit", the automatic shutdown after a commit, a
// forced update) with the part editor open on a part: what was typed is in
// the save, as it is for the archive editor and for a logout.
TEST_F(MainWindowHeldCopyTest, LeavingWithThePartEditorOpenKeepsWhatWasTyped) {
  ProfileViewData view = Profile::GetInstance()->GetViewData();
  view.remind_with_uploading = false;
  view.remind_with_unsubmitted = false;
  view.close_to_tray = false;
  Profile::GetInstance()->SetViewData(view);
  LogIn();
  UiMainWindow* window = Window();
  window->show();
  ASSERT_TRUE(WaitForTasks());
  std::atomic<int> saves{0};
  QObject::connect(window->UploadManager(), &VideoUploadManager::sigSavedToDB, [&] { ++saves; });
  const qint64 archive = StoreArchive(false);
  StorePart(archive, "clip", 1, true);
  Restore();

  UiUploadingVideoWidget* row = RowOf(archive);
  ASSERT_NE(row, nullptr);
  UiUploadVideoScrollWidget* list = row->FileList();
  {
    ChosenMenuEntry chosen(QStringLiteral("edit"));
    list->sltMenuOpt(list->Items()[0]->pos() + QPoint(300, 10));
  }
  auto* dialog = window->findChild<UiEditVideoDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->TitleEdit()->SetText(QStringLiteral("typed part title"));

  window->sltExit();
  ASSERT_TRUE(testutil::WaitUntil([&] { return saves == 1; }));
  SQLite::Database db((home_->DataDir() + "/10001/ugc_info.db").toStdString(),
                      SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("SELECT eptitle FROM archive_video").getString(), "typed part title");
}

// The local copy of a submitted archive has its part order on the way (the
// copy is held). What the user does to that archive on the submitted page
// is refused with the notice: deleting it would make the order fail on an
// archive that is gone; an edit, a part deleted or a file added would
// race the copy's request, whose success takes the copy.
TEST_F(MainWindowHeldCopyTest, ActionsOnTheSubmittedPageOfAnArchiveWhoseCopyIsHeldAreRefused) {
  struct Case {
    const char* name;
    std::function<void(UiUploadedVideoInfoWidget*)> act;
  };
  const std::vector<Case> cases = {
      {"delete the archive", [](UiUploadedVideoInfoWidget* d) { d->sltDoDeleteArchive(); }},
      {"ask to delete the archive",
       [](UiUploadedVideoInfoWidget* d) { d->sltDeleteArchiveConfirm(); }},
      {"edit the archive", [](UiUploadedVideoInfoWidget* d) { d->sltEditItem(); }},
      {"add a file", [](UiUploadedVideoInfoWidget* d) { d->PartList()->sltAddItem(); }},
      {"delete a part",
       [](UiUploadedVideoInfoWidget* d) {
         ChosenMenuEntry chosen(QStringLiteral("delete"));
         UiUploadedVideoScrollWidget* list = d->PartList();
         list->sltMenuOpt(list->Item(0)->geometry().center());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    ShowHeldCopy(&aid, &archive);
    UiMainWindow* window = Window();
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    // The submitted page shows the archive's details.
    UiUploadedVideoInfoWidget* details = window->UploadedPanel()->Details();
    details->ShowArchiveView(
        nlohmann::json{{"title", "on the site"},
                       {"videos", nlohmann::json::array({{{"filename", "done"},
                                                          {"eptitle", "done"},
                                                          {"index_order", 1}}})}},
        aid);
    ASSERT_TRUE(details->HasView());
    ASSERT_TRUE(testutil::WaitUntil([&] { return details->PartList()->GetItemCount() == 1 && details->PartList()->Item(0); }));
    int files_chosen = 0;
    FileChooser::SetHandlerForTesting([&](QWidget*, const QString&, const QString&, const QString&) {
      ++files_chosen;
      return QString();
    });
    c.act(details);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ToastShown("archive is on its way, pls wait"));
    EXPECT_EQ(files_chosen, 0);
    for (QWidget* shown : window->findChildren<QWidget*>()) {
      if (shown->isHidden()) continue;
      EXPECT_EQ(qobject_cast<UiConfirmDialog*>(shown), nullptr);
      EXPECT_EQ(qobject_cast<UiEditArchive*>(shown), nullptr);
    }
    gate.Open("/api/archive/updateIndex");
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_EQ(Count("/api/archive/del"), 0);
    EXPECT_EQ(Count("/api/archive/video/del"), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join(", ").toStdString();
    TearDown();
    SetUp();
  }
}

}  // namespace
