// The local copy of a submitted archive across a restart, a re-login, a
// deleted file and a replaced one: its new files reach the site's archive,
// its part order follows, and the database names the files it uploads.
#include <QCoreApplication>
#include <QPoint>
#include <QPushButton>
#include <QString>

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowUploadEnv.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditCoverInfo.h"
#include "editor/UiEditVideoDialog.h"
#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "foundation/ArchiveStates.h"
#include "foundation/ArchiveStore.h"
#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "lists/UiUploadVideoItem.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadedPanel.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"
#include "server/tasks/Task.h"
#include "server/transport/QuorApi.h"
#include "server/transport/QuorApiImpl.h"
#include "shell/UiMainWindow.h"
#include "support/ChosenMenuEntry.h"
#include "widgets/UiExtendLineEdit.h"

namespace {

class MainWindowLocalCopyTest : public MainWindowUploadEnv {
 protected:
  void TearDown() override {
    if (site_) FakeReplyGate::Of(*site_).OpenAll();
    MainWindowUploadEnv::TearDown();
  }

  // Logged in; the site holds archive `aid` of the demo member (owned by
  // the member, so that a restart's new key still owns it) with the part
  // "p1"; the store holds its local copy with p1 and the uploaded file
  // "a", not on the site. Returns a's id.
  qint64 CopyOfMembersArchive(qint64* aid, qint64* archive) {
    FakeSite* site = site_.get();
    FakeArchiveState::Of(*site_).SetOwnerOf([site](const std::string& key) {
      return "mid:" + std::to_string(FakeAccounts::MidForKey(*site, key));
    });
    LogIn();
    EXPECT_TRUE(WaitForTasks());
    FakeArchiveState::Archive on_site;
    on_site.owner_key = "mid:" + std::to_string(FakeAccounts::kDemoMid);
    on_site.mid = FakeAccounts::kDemoMid;
    on_site.title = "on the site";
    on_site.parts = {{"p1", "p1", "", 1, 1}};
    *aid = FakeArchiveState::Of(*site_).AddArchive(on_site);
    *archive = StoreArchive(true, *aid);
    StorePart(*archive, "p1", 1, true, false, true, 1000, 1000, /*local=*/false);
    return StorePart(*archive, "a", 2, true).upload.id;
  }

  // The rows of the copy are built, and the user starts "a" (its retry
  // after a failure does the same); the site holds that add until `end`
  // lets it go (or until `end` returns).
  void AddHeld(qint64 a, const std::function<void(FakeReplyGate&)>& end) {
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/video/add");
    Restore();
    Window()->sltStartItem(a);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/video/add") == 1; }));
    end(gate);
    gate.Open("/api/archive/video/add");
  }

  // The member logs in again, or the client leaves and starts again; what
  // the restore sends is answered.
  void EndLoginAndRestore(bool logout) {
    if (logout) {
      ReLogIn();
    } else {
      Window()->sltDoExit();
      RestartAndRestore();
      return;
    }
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
  }

  // The client starts again; what its restore sends is answered.
  void RestartAndRestore() {
    Restart();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
  }

  // A copy of the member's archive whose one file still to go up (paused
  // half-way) the user deleted: its part order went, and the site refused
  // it (the user was told).
  void CopyWhoseOrderWasRefused(qint64* aid, qint64* archive) {
    ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(aid, archive));
    const qint64 b = StorePart(*archive, "b", 2, false, true).upload.id;  // paused half-way
    Restore();
    FakeArchiveState::Of(*site_).InjectReply("/api/archive/updateIndex",
                                             R"({"code":21010,"message":"refused"})");
    Window()->sltDeleteItem(b);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(Count("/api/archive/updateIndex"), 1);
    ASSERT_FALSE(ConfirmTexts().isEmpty());
    CloseDialogs();
  }

  // The client is killed while the site holds the copy's part order: the
  // window and its requests end, the site then does `order` with it, and
  // the client starts again and restores what it holds.
  void KillWithTheOrderHeldAndRestart(FakeReplyGate::Outcome order) {
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    DestroyWindow();
    ASSERT_TRUE(Task::EndAll(std::chrono::milliseconds(0), std::chrono::seconds(10)));
    QuorApiImpl::SetTransfersAborted(false);
    ASSERT_TRUE(gate.Release("/api/archive/updateIndex", 0, order));
    gate.Open("/api/archive/updateIndex");
    Restart();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
  }

  void ReLogIn() {
    Window()->sltLogout();
    LogIn();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
  }

  // The user gives the part of the copy's row a new title in its editor on
  // the uploading page.
  void Retitle(qint64 archive, qint64 part, const QString& title) {
    UiUploadingVideoWidget* row = RowOf(archive);
    ASSERT_NE(row, nullptr);
    UiUploadVideoScrollWidget* list = row->FileList();
    UiUploadVideoItem* item = nullptr;
    for (UiUploadVideoItem* shown : list->Items())
      if (shown->GetVideoId() == part) item = shown;
    ASSERT_NE(item, nullptr);
    {
      ChosenMenuEntry chosen(QStringLiteral("edit"));
      list->sltMenuOpt(item->pos() + QPoint(300, 10));
    }
    auto* dialog = Window()->findChild<UiEditVideoDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->TitleEdit()->SetText(title);
    dialog->SaveButton()->click();
    ASSERT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(part).eptitle, title.toStdString());
  }

  // The title the site's archive gives the file.
  std::string SiteTitle(qint64 aid, const std::string& filename) {
    const std::optional<FakeArchiveState::Archive> found = FakeArchiveState::Of(*site_).Find(aid);
    if (!found) return "(no archive)";
    for (const FakeArchiveState::Part& part : found->parts)
      if (part.filename == filename) return part.eptitle;
    return "(no part)";
  }

  // A column of the archive's row in the database as it is on disk now.
  std::string RowColumnOfArchive(qint64 archive, const char* column) {
    SQLite::Database db((home_->DataDir() + "/10001/ugc_info.db").toStdString(),
                        SQLite::OPEN_READONLY);
    SQLite::Statement query(db, std::string("SELECT ") + column + " FROM archive WHERE id=?");
    query.bind(1, static_cast<int64_t>(archive));
    return query.executeStep() ? query.getColumn(0).getString() : "(no row)";
  }

  // A column of the part's row in the database as it is on disk now.
  std::string RowColumn(qint64 part, const char* column) {
    SQLite::Database db((home_->DataDir() + "/10001/ugc_info.db").toStdString(),
                        SQLite::OPEN_READONLY);
    SQLite::Statement query(db, std::string("SELECT ") + column + " FROM archive_video WHERE id=?");
    query.bind(1, static_cast<int64_t>(part));
    if (!query.executeStep()) return "(no row)";
    return query.getColumn(0).getString();
  }
};

// A local copy's file finished uploading, but the site's archive did not
// get it: its add never went, was refused, was lost on the way (the site
// may hold the file), or was answered after a logout. Once the client
// starts again, or the member logs in again, the file goes into the site's
// archive once, the part order follows and the copy leaves the uploading
// page. An add still on its way at the new login is not sent a second time.
TEST_F(MainWindowLocalCopyTest, AFinishedFileOfACopyIsAddedWhenTheCopyIsRestored) {
  struct Case {
    const char* name;
    // What happened to a's add before the client comes back.
    std::function<void(qint64 a)> before;
    bool restart;  // else a logout and a login
  };
  const std::vector<Case> cases = {
      {"never sent", [](qint64) {}, true},
      {"refused",
       [this](qint64 a) {
         AddHeld(a, [](FakeReplyGate& gate) {
           gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kRefuse);
         });
       },
       true},
      {"answer lost",
       [this](qint64 a) {
         AddHeld(a, [](FakeReplyGate& gate) {
           gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kLoseAnswer);
         });
       },
       true},
      {"refused after a logout",
       [this](qint64 a) {
         AddHeld(a, [this](FakeReplyGate& gate) {
           Window()->sltLogout();
           gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kRefuse);
           ASSERT_TRUE(WaitForTasks());
         });
       },
       false},
      {"added after a logout",
       [this](qint64 a) {
         AddHeld(a, [this](FakeReplyGate& gate) {
           Window()->sltLogout();
           gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kAnswer);
           ASSERT_TRUE(WaitForTasks());
         });
       },
       false},
      {"on its way across a logout and a login",
       [this](qint64 a) {
         AddHeld(a, [this](FakeReplyGate& gate) {
           // A second add would look in the site's archive first, and find
           // nothing there while the first one is held.
           gate.Hold("/api/archive/view");
           ReLogIn();
           testutil::WaitUntil(
               [&] {
                 return gate.Waiting("/api/archive/view") + gate.Waiting("/api/archive/video/add") >
                        1;
               },
               std::chrono::milliseconds(500));
           gate.Open("/api/archive/view");
         });
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    c.before(a);
    ASSERT_TRUE(WaitForTasks());
    CloseDialogs();
    if (c.restart) {
      Restart();
    } else if (LoggedOutFlag) {
      LogIn();
    } else {
      // The login in `before` was the way back.
    }
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();

    EXPECT_EQ(SiteParts(aid, "a"), 1);
    EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join(", ").toStdString();
    TearDown();
    SetUp();
  }
}

// The site added a copy's file: that is on disk at once, with the add's
// outcome, so that a client killed before the next save does not add the
// file a second time when it restores the copy.
TEST_F(MainWindowLocalCopyTest, AFileTheSiteAddedIsOnDiskAtOnce) {
  qint64 aid = -1;
  qint64 archive = -1;
  const qint64 a = CopyOfMembersArchive(&aid, &archive);
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/api/archive/updateIndex");
  Restore();
  Window()->sltStartItem(a);  // nothing while the restore's add is on its way
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/updateIndex") == 1; }));
  ASSERT_EQ(SiteParts(aid, "a"), 1);
  EXPECT_EQ(RowColumn(a, "state"), kVideoAddedState);
}

// A local copy's part order changes the site's archive: once it is
// answered (taken or not), the details shown on the submitted page are
// asked for again, so that a view asked before the order does not keep
// the old order shown.
TEST_F(MainWindowLocalCopyTest, TheDetailsAreAskedAgainAfterACopysOrder) {
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/updateIndex");
    Restore();
    Window()->sltStartItem(a);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/updateIndex") == 1; }));
    int reloads = 0;
    QObject::connect(Window(), &UiMainWindow::sigReload, [&] { ++reloads; });
    gate.Release("/api/archive/updateIndex", 0,
                 taken ? FakeReplyGate::Outcome::kAnswer : FakeReplyGate::Outcome::kRefuse);
    ASSERT_TRUE(testutil::WaitUntil([&] { return reloads > 0; }));
    TearDown();
    SetUp();
  }
}

// The site added a copy's file: no write on the way there leaves the row on
// disk saying that the add was answered while it still names the file as
// not on the site. A client killed right after such a write would restore
// the copy and send the file into the site's archive a second time, without
// a look there first.
TEST_F(MainWindowLocalCopyTest, NoWriteOfAnAddedFileLeavesItToBeAddedAgain) {
  qint64 aid = -1;
  qint64 archive = -1;
  const qint64 a = CopyOfMembersArchive(&aid, &archive);
  LogRowWrites("archive_video", "NEW.status || ':' || NEW.state");
  Restore();
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_EQ(SiteParts(aid, "a"), 1);

  const std::vector<std::string> writes = RowWrites(a);
  const std::string sent_out = std::string("1:") + kVideoLocalState;
  const std::string answered_not_added = std::string("0:") + kVideoLocalState;
  const auto sent = std::find(writes.begin(), writes.end(), sent_out);
  ASSERT_NE(sent, writes.end());
  EXPECT_TRUE(std::find(sent, writes.end(), answered_not_added) == writes.end())
      << "writes (status:state): " << testing::PrintToString(writes);
}

// A local copy's part order waits for a file that is still uploading, or
// that the site refused to add. The user deletes that file: the order goes
// then, with the files the copy keeps, and the copy leaves the uploading
// page, as after the answer of the last file's add.
TEST_F(MainWindowLocalCopyTest, DeletingTheFileACopysOrderWaitsForSendsTheOrder) {
  struct Case {
    const char* name;
    bool finished;  // else paused half-way
  } const cases[] = {{"still uploading", false}, {"refused by the site", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn();
    UiMainWindow* window = Window();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = SiteArchive({{"p1", "p1", "", 1, 1}, {"a", "a", "", 2, 2}});
    const qint64 archive = StoreArchive(true, aid);
    StorePart(archive, "p1", 1, true, false, true, 1000, 1000, /*local=*/false);
    StorePart(archive, "a", 2, true, false, true, 1000, 1000, /*local=*/false);
    const qint64 b =
        StorePart(archive, "b", 3, c.finished, !c.finished, true, 3000, c.finished ? 3000 : 1000)
            .upload.id;
    if (c.finished) {
      AddHeld(b, [](FakeReplyGate& gate) {
        gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kRefuse);
      });
    } else {
      Restore();
    }
    ASSERT_TRUE(WaitForTasks());
    CloseDialogs();
    ASSERT_EQ(Count("/api/archive/updateIndex"), 0);
    ASSERT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);

    window->sltDeleteItem(b);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(Count("/api/archive/updateIndex"), 1);
    EXPECT_EQ(site_->LastRequestTo("/api/archive/updateIndex").Param("orders"),
              R"([{"fn":"p1","index":"1"},{"fn":"a","index":"2"}])");
    EXPECT_EQ(SiteParts(aid, "b"), 0);
    EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

// A part given another file, on the uploading page or on the submitted
// page into the archive's local copy: its row on disk names the new file,
// not uploaded yet, at once. A client killed before the next save comes
// back with that file to upload, not with the old one shown finished.
TEST_F(MainWindowLocalCopyTest, AReplacedFileIsOnDiskAtOnce) {
  struct Case {
    const char* name;
    bool copy;  // the part is the site's, in a local copy
  } const cases[] = {{"uploading page", false}, {"submitted page, into the copy", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn();
    UiMainWindow* window = Window();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = c.copy ? SiteArchive({{"p1", "p1", "", 1, 1}}) : -1;
    const qint64 archive = StoreArchive(true, aid);
    const videoInfo old_part =
        StorePart(archive, "p1", 1, true, false, true, 1000, 1000, /*local=*/!c.copy);
    if (c.copy) StorePart(archive, "extra", 2, false, true);  // what made the copy
    Restore();
    // The new file's address is not answered: nothing uploads, nothing is
    // saved in the meantime.
    FakeReplyGate::Of(*site_).Hold("/get_vupload_url");
    const QString path = MakeVideo("better take.mp4", 3000);
    if (c.copy) {
      ugcInfo& shown = window->UploadedPanel()->GetShownUgcInfo();
      shown.aid = aid;
      shown.state = 0;
      videoInfo server_part;
      server_part.state = "video_server";
      server_part.index_order = 1;
      server_part.upload.filename = "p1";
      window->sltChangeVideoFromUploaded(path, server_part);
    } else {
      window->sltChangeVideo(path, old_part.upload.id);
    }
    ASSERT_EQ(QString::fromStdWString(
                  ArchiveStore::GetInstance()->GetVideoInfo(old_part.upload.id).upload.filepath),
              path);

    EXPECT_EQ(RowColumn(old_part.upload.id, "filepath"), path.toStdString());
    EXPECT_EQ(RowColumn(old_part.upload.id, "finished"), "0");
    EXPECT_EQ(RowColumn(old_part.upload.id, "offset"), "0");
    EXPECT_EQ(RowColumn(old_part.upload.id, "filesize"), "3000");
    EXPECT_EQ(RowColumn(old_part.upload.id, "state"), kVideoLocalState);
    EXPECT_EQ(RowColumn(old_part.upload.id, "eptitle"), "better take");
    TearDown();
    SetUp();
  }
}

// The add of a local copy's file reached the site, but its answer was lost:
// the client does not know the site's archive holds the file. The user then
// deletes the file, or the whole copy: the file leaves the site's archive
// too, rather than go out for review with it.
TEST_F(MainWindowLocalCopyTest, ADeletedFileWhoseAddWentUnansweredLeavesTheSite) {
  struct Case {
    const char* name;
    bool whole_copy;
  } const cases[] = {{"the file", false}, {"the copy", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    AddHeld(a, [](FakeReplyGate& gate) {
      gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kLoseAnswer);
    });
    ASSERT_TRUE(WaitForTasks());
    CloseDialogs();
    ASSERT_EQ(SiteParts(aid, "a"), 1);
    ASSERT_TRUE(ArchiveStore::GetInstance()->GetVideoInfo(a).add_outcome_unknown);

    if (c.whole_copy)
      Window()->sltDelArchive(archive, 0);
    else
      Window()->sltDeleteItem(a);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_EQ(SiteParts(aid, "a"), 0);
    EXPECT_EQ(SiteParts(aid, "p1"), 1);
    TearDown();
    SetUp();
  }
}

// The user deletes a local copy's file (or the copy) while its add to the
// site's archive is on its way. The add is then acted on: answered, or its
// answer lost. Either way the file leaves the site's archive again instead
// of being published with it. A refused add leaves nothing to take away.
TEST_F(MainWindowLocalCopyTest, AFileDeletedWhileItsAddIsOnItsWayLeavesTheSite) {
  using Outcome = FakeReplyGate::Outcome;
  struct Case {
    const char* name;
    bool whole_copy;
    Outcome add;
  } const cases[] = {{"the file, answered", false, Outcome::kAnswer},
                     {"the file, answer lost", false, Outcome::kLoseAnswer},
                     {"the copy, answered", true, Outcome::kAnswer},
                     {"the file, refused", false, Outcome::kRefuse}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    AddHeld(a, [&](FakeReplyGate& gate) {
      if (c.whole_copy)
        Window()->sltDelArchive(archive, 0);
      else
        Window()->sltDeleteItem(a);
      gate.Release("/api/archive/video/add", 0, c.add);
    });
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    CloseDialogs();
    EXPECT_EQ(SiteParts(aid, "a"), 0);
    EXPECT_EQ(SiteParts(aid, "p1"), 1);
    TearDown();
    SetUp();
  }
}

// A local copy whose stored parts share a number (the list shows them in
// the order they were stored in) sends its part order numbered by the
// rows' places: the site, which orders by the numbers, then has the files
// in the order the user saw.
TEST_F(MainWindowLocalCopyTest, ACopysOrderNumbersItsPartsByTheirPlaces) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = SiteArchive({{"p1", "p1", "", 1, 1}, {"a", "a", "", 2, 2}});
  const qint64 archive = StoreArchive(true, aid);
  StorePart(archive, "a", 1, true, false, true, 1000, 1000, /*local=*/false);
  StorePart(archive, "p1", 1, true, false, true, 1000, 1000, /*local=*/false);
  const qint64 b = StorePart(archive, "b", 3, false, true, true, 3000, 1000).upload.id;
  Restore();
  ASSERT_TRUE(WaitForTasks());
  window->sltDeleteItem(b);
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_EQ(Count("/api/archive/updateIndex"), 1);
  EXPECT_EQ(site_->LastRequestTo("/api/archive/updateIndex").Param("orders"),
            R"([{"fn":"a","index":"1"},{"fn":"p1","index":"2"}])");
  const std::optional<FakeArchiveState::Archive> there = FakeArchiveState::Of(*site_).Find(aid);
  ASSERT_TRUE(there.has_value());
  std::vector<FakeArchiveState::Part> parts = there->parts;
  std::stable_sort(parts.begin(), parts.end(),
                   [](const FakeArchiveState::Part& l, const FakeArchiveState::Part& r) {
                     return l.index < r.index;
                   });
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].filename, "a");
  EXPECT_EQ(parts[1].filename, "p1");
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
}

// The user deletes a local copy's file while its add to the site's archive
// is on its way, and the client is killed before that add is answered: the
// site acts on it, or it never reaches the site. The client that starts
// again takes the file out of the site's archive (a site without it
// refuses, which is no failure), then sends the copy's part order, and the
// copy leaves the uploading page.
TEST_F(MainWindowLocalCopyTest, AFileDeletedWhileItsAddIsOnItsWayLeavesTheSiteAfterAKill) {
  using Outcome = FakeReplyGate::Outcome;
  struct Case {
    const char* name;
    Outcome add;  // what becomes of the add once the client is gone
  } const cases[] = {{"acted on", Outcome::kLoseAnswer}, {"never reaches the site", Outcome::kDrop}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    AddHeld(a, [&](FakeReplyGate& gate) {
      Window()->sltDeleteItem(a);
      ASSERT_TRUE(testutil::WaitUntil([&] {
        QCoreApplication::processEvents();
        try {
          return RowColumn(a, "id") == "(no row)";
        } catch (const SQLite::Exception&) {
          return false;  // being written
        }
      }));
      // Killed: the window and its requests end, the add still held.
      DestroyWindow();
      ASSERT_TRUE(Task::EndAll(std::chrono::milliseconds(0), std::chrono::seconds(10)));
      QuorApiImpl::SetTransfersAborted(false);
      ASSERT_TRUE(gate.Release("/api/archive/video/add", 0, c.add));
    });
    const int there = c.add == Outcome::kLoseAnswer ? 1 : 0;
    ASSERT_TRUE(testutil::WaitUntil([&] { return SiteParts(aid, "a") == there; }));

    Restart();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(SiteParts(aid, "a"), 0);
    EXPECT_EQ(SiteParts(aid, "p1"), 1);
    EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    EXPECT_EQ(DatabaseCount("part_withdrawal"), 0);
    TearDown();
    SetUp();
  }
}

// The user deleted the one file a local copy waited for, which sent the
// copy's part order, and the client was killed before its answer: the site
// took the order, or never got it. Restored, the copy has every file on the
// site, none of them added by this client, and no answer left to come: its
// order goes again, and the copy leaves the uploading page.
TEST_F(MainWindowLocalCopyTest, ACopyWhoseOrderWentUnansweredSendsItAgainWhenRestored) {
  using Outcome = FakeReplyGate::Outcome;
  struct Case {
    const char* name;
    Outcome order;  // what becomes of the order once the client is gone
  } const cases[] = {{"acted on", Outcome::kLoseAnswer}, {"never reaches the site", Outcome::kDrop}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(&aid, &archive));
    const qint64 b = StorePart(archive, "b", 2, false, true).upload.id;  // paused half-way
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/updateIndex");
    Restore();
    Window()->sltDeleteItem(b);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/updateIndex") == 1; }));
    KillWithTheOrderHeldAndRestart(c.order);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Count("/api/archive/updateIndex"), 2);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

// The edit of a local copy whose part order still waits (a file of it is
// not up yet) is answered: taken, refused (the copy owes it), or acted on
// with the answer lost (owed too). Either way the copy's texts are on disk
// at once: a client killed before its next save would come back with the
// texts from before the edit, which its cards, its owed edit (putting them
// back on the site) and its next commit would name again.
TEST_F(MainWindowLocalCopyTest, AnEditTheSiteTookIsOnDiskAtOnce) {
  using Outcome = FakeReplyGate::Outcome;
  for (const Outcome outcome : {Outcome::kAnswer, Outcome::kRefuse, Outcome::kLoseAnswer}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    qint64 aid = -1;
    qint64 archive = -1;
    ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(&aid, &archive));
    StorePart(archive, "b", 2, false, true);  // paused half-way: the order waits
    Restore();
    UiEditArchive* editor = OpenEditorAndType(archive, "typed title");
    ASSERT_NE(editor, nullptr);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/edit");
    editor->CoverPage()->SubmitButton()->click();
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/edit") == 1; }));
    ASSERT_TRUE(gate.Release("/api/archive/edit", 0, outcome));
    gate.Open("/api/archive/edit");
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(Count("/api/archive/updateIndex"), 0);

    EXPECT_EQ(RowColumnOfArchive(archive, "title"), "typed title");
    TearDown();
    SetUp();
  }
}

// The user deleted the one file a local copy waited for while the copy's
// editor was open (its order waits for the editor), and the client was
// killed before the editor closed. Restored, the copy has every file on the
// site and nothing on its way that would send its order: the order goes
// then, and the copy leaves the uploading page.
TEST_F(MainWindowLocalCopyTest, ACopyWhoseOrderWaitedForItsEditorSendsItWhenRestored) {
  qint64 aid = -1;
  qint64 archive = -1;
  ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(&aid, &archive));
  const qint64 b = StorePart(archive, "b", 2, false, true).upload.id;  // paused half-way
  Restore();
  emit Window()->sigEditArchive(archive);
  UiEditArchive* editor = Window()->findChild<UiEditArchive*>();
  ASSERT_NE(editor, nullptr);
  ASSERT_FALSE(editor->isHidden());
  Window()->sltDeleteItem(b);
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_EQ(Count("/api/archive/updateIndex"), 0);
  // Killed: the window and the editor in it end, nothing else is saved.
  DestroyWindow();
  ASSERT_TRUE(Task::EndAll(std::chrono::milliseconds(0), std::chrono::seconds(10)));
  QuorApiImpl::SetTransfersAborted(false);

  Restart();
  ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
}

// A local copy's part order the site refused: the user is told, and the
// copy stays for them to send again. A restore does not send it behind
// their back (the copy may hold an edit the site has not taken).
TEST_F(MainWindowLocalCopyTest, ARefusedOrderIsNotSentAgainWhenTheCopyIsRestored) {
  qint64 aid = -1;
  qint64 archive = -1;
  CopyWhoseOrderWasRefused(&aid, &archive);
  if (HasFatalFailure()) return;

  Restart();
  ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, archive);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 1);
}

// A local copy's part order the site refused; the user sends the copy again
// from its editor, the site takes the edit, and the order that follows is
// cut by the client's end (the site acts on it, or never gets it). The
// copy's files are all the site's own (the one it waited for was deleted),
// so nothing else sends the order when the copy is restored: it goes again
// then, and the copy leaves the uploading page.
TEST_F(MainWindowLocalCopyTest, AnOrderSentAgainAfterARefusalIsSentOnceMoreWhenCutShort) {
  using Outcome = FakeReplyGate::Outcome;
  struct Case {
    const char* name;
    Outcome order;  // what becomes of the second order once the client is gone
  } const cases[] = {{"acted on", Outcome::kLoseAnswer}, {"never reaches the site", Outcome::kDrop}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    CopyWhoseOrderWasRefused(&aid, &archive);
    if (HasFatalFailure()) return;

    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/updateIndex");
    UiEditArchive* editor = OpenEditorAndType(archive, "typed title");
    ASSERT_NE(editor, nullptr);
    editor->CoverPage()->SubmitButton()->click();
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/updateIndex") == 1; }));
    ASSERT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, "typed title");
    KillWithTheOrderHeldAndRestart(c.order);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Count("/api/archive/updateIndex"), 3);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

// A deleted part of a local copy whose add may have reached the site is to
// be taken out of the site's archive. When the site refuses that while it
// still holds the file, the user is told where to delete it; a site that
// never got the file refuses too, and that is no failure.
TEST_F(MainWindowLocalCopyTest, AFileThatCouldNotBeTakenBackIsTold) {
  using Outcome = FakeReplyGate::Outcome;
  struct Case {
    const char* name;
    Outcome add;  // the add's end: acted on with its answer lost, or never acted on
    bool told;
  } const cases[] = {{"the site holds it", Outcome::kLoseAnswer, true},
                     {"the site never got it", Outcome::kDrop, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    AddHeld(a, [&](FakeReplyGate& gate) { gate.Release("/api/archive/video/add", 0, c.add); });
    ASSERT_TRUE(WaitForTasks());
    CloseDialogs();
    ASSERT_TRUE(ArchiveStore::GetInstance()->GetVideoInfo(a).add_outcome_unknown);
    FakeArchiveState::Of(*site_).InjectReply("/api/archive/video/del",
                                             R"({"code":-500,"message":"busy"})");
    Window()->sltDeleteItem(a);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_EQ(SiteParts(aid, "a"), c.told ? 1 : 0);
    // While the file stays, the copy's order (one file short) is refused too.
    EXPECT_EQ(ConfirmTexts().contains("the part could not be deleted on the site, pls delete it "
                                      "among the submitted ones"),
              c.told);
    if (!c.told) { EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString(); }
    TearDown();
    SetUp();
  }
}

// A local copy's file whose add went unanswered is deleted; the answer of
// its taking back is lost too, so that it stays kept for the next login
// (the user is told). Meanwhile the member deletes the whole site's archive
// on the submitted page, and the copy on the uploading page. At the next
// login the file is taken back once more: the site no longer has the
// archive, so nothing of it is left there. That ends the taking back,
// without a word, rather than have it fail and be told at every login.
TEST_F(MainWindowLocalCopyTest, AFileToTakeBackFromAnArchiveGoneSinceIsNoLongerTold) {
  const QString told =
      QStringLiteral("the part could not be deleted on the site, pls delete it among the "
                     "submitted ones");
  qint64 aid = -1;
  qint64 archive = -1;
  const qint64 a = CopyOfMembersArchive(&aid, &archive);
  AddHeld(a, [&](FakeReplyGate& gate) {
    gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kLoseAnswer);
  });
  ASSERT_TRUE(WaitForTasks());
  CloseDialogs();
  ASSERT_TRUE(ArchiveStore::GetInstance()->GetVideoInfo(a).add_outcome_unknown);
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  const std::string path = "/api/archive/video/del";
  gate.Hold(path);
  Window()->sltDeleteItem(a);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));
  gate.Unhold(path);
  ASSERT_TRUE(gate.Release(path, 0, FakeReplyGate::Outcome::kDrop));
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_TRUE(ConfirmTexts().contains(told));
  ASSERT_EQ(ArchiveStore::GetInstance()->PartWithdrawals().size(), 1u);
  CloseDialogs();
  ASSERT_EQ(GetJsonValue<int>(QuorApi().DelVideo(aid, Profile::GetInstance()->GetAccessKey()),
                              "code"),
            0);
  Window()->sltDelArchive(archive, 0);

  for (int login = 0; login < 2; ++login) {
    SCOPED_TRACE(login);
    ReLogIn();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ConfirmTexts().contains(told)) << ConfirmTexts().join("|").toStdString();
    EXPECT_TRUE(ArchiveStore::GetInstance()->PartWithdrawals().empty());
    CloseDialogs();
  }
}

// The user deletes a local copy's file while its add to the site's archive
// is on its way; then the login ends (a logout, or the client is killed)
// before the site acts on the add, which it then does. Sound: once the
// member is back (the next login, the restart) the file leaves the site's
// archive, as it does when the add is answered while the login lasts (the
// file to take out is kept on disk with the part's deletion).
TEST_F(MainWindowLocalCopyTest, AFileDeletedWhileItsAddIsOnItsWayLeavesTheSiteAfterTheLoginEnds) {
  struct Case {
    const char* name;
    bool kill;
  } const cases[] = {{"logout", false}, {"kill", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    AddHeld(a, [&](FakeReplyGate& gate) {
      Window()->sltDeleteItem(a);
      if (c.kill) {
        DestroyWindow();
      } else {
        Window()->sltLogout();
      }
      gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kAnswer);
    });
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(SiteParts(aid, "a"), 1);
    if (c.kill) {
      Restart();
    } else {
      LogIn();
    }
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    CloseDialogs();
    EXPECT_EQ(SiteParts(aid, "a"), 0);
    EXPECT_EQ(SiteParts(aid, "p1"), 1);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(a).upload.id, -1);
    TearDown();
    SetUp();
  }
}

// The site added a local copy's file (and answered), but refused the copy's
// part order. The user then deletes that file: it leaves the site's archive
// too, and the order (without it) goes, rather than be refused at every
// try while the site's archive holds a file the copy no longer has.
TEST_F(MainWindowLocalCopyTest, ADeletedFileTheSiteAddedLeavesTheSite) {
  qint64 aid = -1;
  qint64 archive = -1;
  const qint64 a = CopyOfMembersArchive(&aid, &archive);
  FakeArchiveState::Of(*site_).InjectReply("/api/archive/updateIndex",
                                           R"({"code":-500,"message":"busy"})");
  Restore();
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  CloseDialogs();
  ASSERT_EQ(SiteParts(aid, "a"), 1);
  ASSERT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(a).state, kVideoAddedState);
  ASSERT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 1);

  Window()->sltDeleteItem(a);
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(SiteParts(aid, "a"), 0);
  EXPECT_EQ(SiteParts(aid, "p1"), 1);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
}

// The same for one of the site's own parts, deleted from the local copy on
// the uploading page while the copy's new file is being added: it leaves
// the site's archive, and the copy's order goes without it.
TEST_F(MainWindowLocalCopyTest, ADeletedPartOfTheSitesArchiveLeavesTheSite) {
  qint64 aid = -1;
  qint64 archive = -1;
  const qint64 a = CopyOfMembersArchive(&aid, &archive);
  AddHeld(a, [&](FakeReplyGate& gate) {
    Window()->sltDeleteItem(PartNamed(archive, "p1"));
    ASSERT_TRUE(gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kAnswer));
  });
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  EXPECT_EQ(SiteParts(aid, "p1"), 0);
  EXPECT_EQ(SiteParts(aid, "a"), 1);
  EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
}

// A part of a local copy whose file the site's archive holds (the site's
// own part, or one the copy added) is given another file, and the user
// deletes the part before the new file is in. The old file leaves the
// site's archive, as an added file does when its part is deleted, and the
// copy's part order then goes through.
TEST_F(MainWindowLocalCopyTest, ADeletedPartGivenAnotherFileTakesTheOldOneOffTheSite) {
  for (const bool site_part : {true, false}) {
    SCOPED_TRACE(site_part ? "the site's part" : "a part the copy added");
    qint64 aid = -1;
    qint64 archive = -1;
    CopyOfMembersArchive(&aid, &archive);
    FakeArchiveState::Of(*site_).InjectReply("/api/archive/updateIndex",
                                             R"({"code":-500,"message":"busy"})");
    Restore();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    CloseDialogs();
    ASSERT_EQ(SiteParts(aid, "a"), 1);
    const std::string old_file = site_part ? "p1" : "a";
    const std::string other_file = site_part ? "a" : "p1";
    const qint64 part = PartNamed(archive, old_file);
    ASSERT_NE(part, -1);
    // The new file's address is not answered: it never gets going.
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/get_vupload_url");
    Window()->sltChangeVideo(MakeVideo("better take.mp4", 3000), part);
    ASSERT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(part).replaced_files,
              std::vector<std::string>{old_file});

    Window()->sltDeleteItem(part);
    gate.Open("/get_vupload_url");
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(SiteParts(aid, old_file), 0);
    EXPECT_EQ(SiteParts(aid, other_file), 1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    EXPECT_EQ(DatabaseCount("part_withdrawal"), 0);
    TearDown();
    SetUp();
  }
}

// The user deletes a file the site added to a local copy's archive (the
// copy's order was refused), and the client is killed after the file to take
// out was kept on disk but before the part's deletion was: the site took the
// file out, or never heard of it. The client that starts again has the part
// back, so the site's archive holds its file again (looked for first), the
// copy's order goes through, and the copy leaves the uploading page: not an
// order naming a file the site no longer holds, refused at every try.
TEST_F(MainWindowLocalCopyTest, APartBackAfterAKillCutItsDeletionHasItsFileOnTheSite) {
  struct Case {
    const char* name;
    bool taken_out;  // the site acted on the deletion before the kill
  } const cases[] = {{"taken out", true}, {"never reached the site", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    FakeArchiveState::Of(*site_).InjectReply("/api/archive/updateIndex",
                                             R"({"code":-500,"message":"busy"})");
    Restore();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    CloseDialogs();
    ASSERT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(a).state, kVideoAddedState);
    PartWithdrawal kept;
    kept.aid = aid;
    kept.file_name = "a";
    kept.part_id = a;
    ASSERT_NE(ArchiveStore::GetInstance()->KeepPartWithdrawal(kept), -1);
    if (c.taken_out) {
      FakeArchiveState::Of(*site_).ChangeArchive(aid, [](FakeArchiveState::Archive& there) {
        there.parts.erase(std::remove_if(there.parts.begin(), there.parts.end(),
                                         [](const FakeArchiveState::Part& part) {
                                           return part.filename == "a";
                                         }),
                          there.parts.end());
      });
    }
    ASSERT_EQ(SiteParts(aid, "a"), c.taken_out ? 0 : 1);

    Restart();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(SiteParts(aid, "a"), 1);
    EXPECT_EQ(SiteParts(aid, "p1"), 1);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    EXPECT_EQ(DatabaseCount("part_withdrawal"), 0);
    TearDown();
    SetUp();
  }
}

// A deleted file of a local copy, whose add went unanswered, is being taken
// out of the site's archive: the copy's part order waits for that answer
// (the site refuses an order while it holds a file the order leaves out),
// then goes, and the copy leaves the uploading page.
TEST_F(MainWindowLocalCopyTest, TheOrderWaitsForADeletedFileToLeaveTheSite) {
  qint64 aid = -1;
  qint64 archive = -1;
  const qint64 a = CopyOfMembersArchive(&aid, &archive);
  AddHeld(a, [](FakeReplyGate& gate) {
    gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kLoseAnswer);
  });
  ASSERT_TRUE(WaitForTasks());
  CloseDialogs();
  ASSERT_EQ(SiteParts(aid, "a"), 1);
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/api/archive/video/del");
  Window()->sltDeleteItem(a);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/video/del") == 1; }));
  // Everything else has ended: the part left the store, and an order
  // started then has been answered.
  ASSERT_TRUE(testutil::WaitUntil([] { return Task::LiveTaskCount() <= 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(Count("/api/archive/updateIndex"), 0);
  gate.Open("/api/archive/video/del");
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(SiteParts(aid, "a"), 0);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
}

// A part of a submitted archive is deleted on the submitted page while the
// archive has a local copy on the uploading page (a new file waiting to go
// in): the copy loses the part too. Its part order then names only what
// the site's archive holds, goes through once the new file is in, and the
// copy leaves the uploading page.
TEST_F(MainWindowLocalCopyTest, APartDeletedOnTheSubmittedPageLeavesTheLocalCopy) {
  qint64 aid = -1;
  qint64 archive = -1;
  CopyOfMembersArchive(&aid, &archive);
  // As the submitted page's part list does once the site deleted it.
  FakeArchiveState::Of(*site_).ChangeArchive(
      aid, [](FakeArchiveState::Archive& on_site) { on_site.parts.clear(); });
  Window()->sltSitePartDeleted(aid, "p1");
  EXPECT_EQ(PartNamed(archive, "p1"), -1);
  Restore();
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(SiteParts(aid, "a"), 1);
  EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
}

// The client ends while a part deletion sent on the submitted page is on its
// way, after the archive's local copy lost the part: the site still holds
// the file. At the next start the deletion goes again, the copy's part
// order after it, and the copy leaves the uploading page; else the site
// would refuse every order of the copy, which no longer names that file.
TEST_F(MainWindowLocalCopyTest, APageDeletionCutByTheClientsEndGoesAgain) {
  qint64 aid = -1;
  qint64 archive = -1;
  CopyOfMembersArchive(&aid, &archive);
  FakeArchiveState::Of(*site_).ChangeArchive(aid, [](FakeArchiveState::Archive& on_site) {
    on_site.parts.push_back({"p2", "p2", "", 2, 2});
  });
  StorePart(archive, "p2", 3, true, false, true, 1000, 1000, /*local=*/false);
  // As the submitted page does as it sends the deletion, which never
  // reaches the site: the client is killed first.
  Window()->sltSitePartDeleted(aid, "p1");
  EXPECT_EQ(PartNamed(archive, "p1"), -1);
  DestroyWindow();
  ASSERT_TRUE(Task::EndAll(std::chrono::milliseconds(0), std::chrono::seconds(10)));
  QuorApiImpl::SetTransfersAborted(false);
  ASSERT_EQ(SiteParts(aid, "p1"), 1);

  RestartAndRestore();
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(SiteParts(aid, "p1"), 0);
  EXPECT_EQ(SiteParts(aid, "p2"), 1);
  EXPECT_EQ(SiteParts(aid, "a"), 1);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
  EXPECT_EQ(DatabaseCount("part_withdrawal"), 0);
}

// The member sets a part order on the submitted page while the archive has
// a local copy on the uploading page (a new file waiting to go in, or a
// part given another file): the copy takes that order, a part given
// another file in the place of the file it replaces, a new file after the
// site's parts. Its own part order, sent once the file is in, keeps the
// member's order instead of putting the old one back without a word.
TEST_F(MainWindowLocalCopyTest, APartOrderSetOnTheSubmittedPageIsTheLocalCopys) {
  struct Case {
    const char* name;
    bool replacing;  // a is p2's new file, else a new part
    QStringList page_order;
    const char* sent;
  } const cases[] = {
      {"a new file", false, {"p2", "p1"},
       R"([{"fn":"p2","index":"1"},{"fn":"p1","index":"2"},{"fn":"a","index":"3"}])"},
      {"a part given another file", true, {"p3", "p2", "p1"},
       R"([{"fn":"p3","index":"1"},{"fn":"a","index":"2"},{"fn":"p1","index":"3"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    // The copy: p1, then p2 (or a in its place) and, with a replacing,
    // p3; a new a goes last.
    std::vector<FakeArchiveState::Part> site_parts;
    for (const QString& name : c.page_order) {
      const std::string file = name.toStdString();
      const int at = static_cast<int>(site_parts.size()) + 1;
      site_parts.push_back({file, file, "", at, at});
    }
    ArchiveStore* store = ArchiveStore::GetInstance();
    if (c.replacing) {
      store->ModifyVideoInfo(a, [](videoInfo& part) { part.index_order = 2; });
      store->SetReplacedFiles(a, {"p2"});
      StorePart(archive, "p3", 3, true, false, true, 1000, 1000, /*local=*/false);
    } else {
      StorePart(archive, "p2", 2, true, false, true, 1000, 1000, /*local=*/false);
      store->ModifyVideoInfo(a, [](videoInfo& part) { part.index_order = 3; });
    }
    // The member's order on the submitted page, which the site took.
    FakeArchiveState::Of(*site_).ChangeArchive(
        aid, [&](FakeArchiveState::Archive& on_site) { on_site.parts = site_parts; });
    Window()->sltSiteOrderChanged(aid, c.page_order);  // as the page's part list does
    Restore();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(SiteParts(aid, "a"), 1);
    EXPECT_EQ(site_->LastRequestTo("/api/archive/updateIndex").Param("orders"), c.sent);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}


// A local copy's editor left open when the client ends or the member logs
// out: closing it would have sent the edit, then the part order that waited
// for it. After the restart (or the next login) the copy sends both, with
// what was typed, and leaves the uploading page; an order of unknown
// outcome that the restore sends again goes after the edit too.
TEST_F(MainWindowLocalCopyTest, ACopysEditorLeftOpenSendsItsEditAndOrderWhenRestored) {
  struct Case {
    const char* name;
    bool logout;  // else the client leaves and starts again
    bool order_unanswered;  // an earlier part order of the copy went unanswered
  } const cases[] = {{"the client left", false, false},
                     {"the member logged out", true, false},
                     {"the client left, an earlier order unanswered", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(&aid, &archive));
    const qint64 b = StorePart(archive, "b", 2, false, true).upload.id;  // paused half-way
    Restore();
    ASSERT_NE(OpenEditorAndType(archive, "typed title"), nullptr);
    // Its only new file deleted: the order waits for the editor.
    Window()->sltDeleteItem(b);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(Count("/api/archive/updateIndex"), 0);
    // Such an order is sent again by the restore, but after the edit.
    if (c.order_unanswered) ArchiveStore::GetInstance()->SetCommitOutcome(archive, -1, true);

    EndLoginAndRestore(c.logout);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Count("/api/archive/edit"), 1);
    const std::optional<FakeArchiveState::Archive> site = FakeArchiveState::Of(*site_).Find(aid);
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->title, "typed title");
    EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

// The user deleted the one file a local copy waited for while its editor
// was open, then sent the copy from the editor: its edit went, the part
// order waiting for its answer. That answer never came back here: the
// client was killed before the edit reached the site, or the member logged
// out and the site then refused it. Restored, the copy still owes its
// edit: it goes again before the order, and the copy leaves the uploading
// page only with its texts on the site, never with a card saying they
// were modified when the site does not have them.
TEST_F(MainWindowLocalCopyTest, ACopysEditCutShortIsSentAgainBeforeItsOrder) {
  using Outcome = FakeReplyGate::Outcome;
  struct Case {
    const char* name;
    bool logout;  // else the client is killed
    Outcome edit;  // what becomes of the edit once the login has ended
  } const cases[] = {{"killed, the edit never reaches the site", false, Outcome::kDrop},
                     {"logged out, the site refuses the edit", true, Outcome::kRefuse}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(&aid, &archive));
    const qint64 b = StorePart(archive, "b", 2, false, true).upload.id;  // paused half-way
    Restore();
    UiEditArchive* editor = OpenEditorAndType(archive, "typed title");
    ASSERT_NE(editor, nullptr);
    // Its only new file deleted: the order waits for the editor.
    Window()->sltDeleteItem(b);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(Count("/api/archive/updateIndex"), 0);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/edit");
    editor->CoverPage()->SubmitButton()->click();
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/edit") == 1; }));

    if (c.logout) {
      Window()->sltLogout();
      ASSERT_TRUE(gate.Release("/api/archive/edit", 0, c.edit));
      gate.Open("/api/archive/edit");
      ASSERT_TRUE(WaitForTasks());
      QCoreApplication::processEvents();
      LogIn();
      ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
      ASSERT_TRUE(WaitForTasks());
      QCoreApplication::processEvents();
      ASSERT_TRUE(WaitForTasks());
      QCoreApplication::processEvents();
    } else {
      DestroyWindow();
      ASSERT_TRUE(Task::EndAll(std::chrono::milliseconds(0), std::chrono::seconds(10)));
      QuorApiImpl::SetTransfersAborted(false);
      ASSERT_TRUE(gate.Release("/api/archive/edit", 0, c.edit));
      gate.Open("/api/archive/edit");
      RestartAndRestore();
    }
    if (HasFatalFailure()) return;
    const std::optional<FakeArchiveState::Archive> site = FakeArchiveState::Of(*site_).Find(aid);
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->title, "typed title");
    EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

// The site refused the edit of a local copy (the user is told); then the
// copy's new file went up and into the site's archive. That add's answer
// does not take the copy off the uploading page with texts the site never
// took (nor does it say they were modified): the copy stays, owing its
// edit, and its next start sends the edit again; once the site takes it,
// the part order goes and the copy leaves.
TEST_F(MainWindowLocalCopyTest, ACopyWhoseEditWasRefusedStaysUntilTheSiteTakesIt) {
  struct Case {
    const char* name;
    bool logout;  // else the client leaves and starts again
  } const cases[] = {{"the client left", false}, {"the member logged out", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(&aid, &archive));
    const qint64 b = StorePart(archive, "b", 2, false, true).upload.id;  // paused half-way
    Restore();
    UiEditArchive* editor = OpenEditorAndType(archive, "typed title");
    ASSERT_NE(editor, nullptr);
    FakeArchiveState::Of(*site_).InjectReply("/api/archive/edit",
                                             R"({"code":21020,"message":"refused"})");
    editor->CoverPage()->SubmitButton()->click();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(Count("/api/archive/edit"), 1);
    ASSERT_FALSE(ConfirmTexts().isEmpty());
    CloseDialogs();
    // The copy's file goes up and into the site's archive.
    Window()->sltStartItem(b);
    ASSERT_TRUE(testutil::WaitUntil([&] { return Count("/api/archive/video/add") == 1; }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, "on the site");
    EXPECT_EQ(Count("/api/archive/updateIndex"), 0);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, archive);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).title, "typed title");
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 1);
    EXPECT_TRUE(NoticeTexts().filter(QStringLiteral("modify video success")).isEmpty())
        << NoticeTexts().join("|").toStdString();
    CloseDialogs();

    EndLoginAndRestore(c.logout);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Count("/api/archive/edit"), 2);
    EXPECT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, "typed title");
    EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

// The copy's edit waits at the site while the member logs out and another
// logs in; the site refuses it (or its answer is lost), and the answer,
// for a login that ended, tells nobody. The copy owes its texts all the
// same: the member's next login sends them again, and the copy leaves only
// once the site took them.
TEST_F(MainWindowLocalCopyTest, ACopysEditAnsweredAfterItsLoginEndedIsOwed) {
  for (const FakeReplyGate::Outcome outcome :
       {FakeReplyGate::Outcome::kRefuse, FakeReplyGate::Outcome::kDrop}) {
    SCOPED_TRACE(outcome == FakeReplyGate::Outcome::kRefuse ? "refused" : "answer lost");
    qint64 aid = -1;
    qint64 archive = -1;
    ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(&aid, &archive));
    const qint64 b = StorePart(archive, "b", 2, false, true).upload.id;  // paused half-way
    Restore();
    UiEditArchive* editor = OpenEditorAndType(archive, "typed title");
    ASSERT_NE(editor, nullptr);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/edit");
    editor->CoverPage()->SubmitButton()->click();
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/edit") == 1; }));
    Window()->sltLogout();
    LogInAsOther(10002);
    ASSERT_TRUE(gate.Release("/api/archive/edit", 0, outcome));
    gate.Open("/api/archive/edit");
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();

    // The member back, the copy's file goes up and into the site's archive.
    Window()->sltLogout();
    LogIn();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    Window()->sltStartItem(b);
    ASSERT_TRUE(testutil::WaitUntil([&] { return Count("/api/archive/updateIndex") == 1; }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_EQ(Count("/api/archive/edit"), 2);
    EXPECT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, "typed title");
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    TearDown();
    SetUp();
  }
}

// The submitted page lists an archive once a commit added it, submitted or
// not (the local archive whose commit added it may have been deleted
// before it was submitted). A local copy of such an archive goes through
// its commit (the last file's add sends the part order, or the user
// submits the copy in its editor): the site's archive ends submitted, once;
// one submitted already is not submitted again. The site's archive is
// looked at before the order goes: should that look fail (no order goes
// then), or the site refuse the submission, the user is told and the copy
// stays on the uploading page.
TEST_F(MainWindowLocalCopyTest, ACopyOfAnArchiveNeverSubmittedSubmitsItAsItLeaves) {
  struct Case {
    const char* name;
    bool submitted;  // the site's archive was submitted before
    bool editor;     // else the last file's add sends the order
    const char* refused;  // the site refuses the request to that path
  } const cases[] = {
      {"never submitted, the last file's add", false, false, nullptr},
      {"never submitted, the editor's submit", false, true, nullptr},
      {"submitted already, the last file's add", true, false, nullptr},
      {"submitted already, the editor's submit", true, true, nullptr},
      {"never submitted, the submission refused", false, false, "/api/archive/submit"},
      {"never submitted, the look refused", false, false, "/api/archive/view"},
      {"never submitted, the look refused after the editor's submit", false, true,
       "/api/archive/view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    FakeArchiveState::Of(*site_).ChangeArchive(
        aid, [&](FakeArchiveState::Archive& there) { there.submitted = c.submitted; });
    const bool look_refused = c.refused && std::string(c.refused) == "/api/archive/view";
    if (c.refused)
      FakeArchiveState::Of(*site_).InjectReply(c.refused, R"({"code":21050,"message":"refused"})");
    if (c.editor) {
      ArchiveStore::GetInstance()->DeleteVideoInfo(a);
      Restore();
      UiEditArchive* editor = OpenEditorAndType(archive, "typed title");
      ASSERT_NE(editor, nullptr);
      editor->CoverPage()->SubmitButton()->click();
      ASSERT_TRUE(WaitForTasks());
      QCoreApplication::processEvents();
      ASSERT_EQ(Count("/api/archive/edit"), 1);
    } else {
      Restore();
      ASSERT_TRUE(WaitForTasks());
      QCoreApplication::processEvents();
      ASSERT_EQ(SiteParts(aid, "a"), 1);
    }
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_EQ(Count("/api/archive/updateIndex"), look_refused ? 0 : 1);
    EXPECT_EQ(Count("/api/archive/submit"), c.submitted || look_refused ? 0 : 1);
    const std::optional<FakeArchiveState::Archive> there = FakeArchiveState::Of(*site_).Find(aid);
    ASSERT_TRUE(there.has_value());
    EXPECT_EQ(there->submitted, c.submitted || !c.refused);
    const bool left = !c.refused;
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, left ? -1 : archive);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), left ? 0 : 1);
    EXPECT_EQ(ConfirmTexts().isEmpty(), left) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

// A submitted archive has a local copy on the uploading page (a new file
// still going up). On the submitted page the user edits the archive's
// texts (and maybe its cover), and the site takes them. The copy takes them
// too: its own edit (when its editor is closed, or after a kill with the
// editor open) sends them as the user last left them, not the texts the
// copy had before, and leaves the cover the user gave there.
TEST_F(MainWindowLocalCopyTest, AnEditOnTheSubmittedPageIsTheLocalCopys) {
  struct Case {
    const char* name;
    bool killed;  // the copy's editor was left open and the client killed
    bool new_cover;  // the edit there gave the archive a new picture
  } const cases[] = {{"the editor closed", false, false},
                     {"killed with the editor open", true, false},
                     {"a new cover, the editor closed", false, true},
                     {"a new cover, killed with the editor open", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(&aid, &archive));
    StorePart(archive, "b", 2, false, true);  // paused half-way
    // The copy has the cover the site's archive had when it was made.
    const std::string old_cover = "http://127.0.0.1/pictures/covers/old.png";
    FakeArchiveState::Of(*site_).ChangeArchive(
        aid, [&](FakeArchiveState::Archive& there) { there.cover = old_cover; });
    ArchiveStore::GetInstance()->ModifyUgcInfo(
        archive, [&](ugcInfo& copy) { copy.cover_url = old_cover; });
    Restore();
    ugcInfo sent = ArchiveStore::GetInstance()->GetUgcInfo(archive);
    sent.id = -1;
    sent.title = "edited there";
    sent.description = "said there";
    sent.cover_url = FakeArchiveState::Of(*site_).Find(aid)->cover;
    if (c.new_cover) sent.cover_path = MakeVideo(QStringLiteral("cover.png"), 100).toStdString();
    Window()->sltSubmit(sent);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    CloseDialogs();
    ASSERT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, "edited there");
    const std::string cover = FakeArchiveState::Of(*site_).Find(aid)->cover;
    if (c.new_cover) {
      ASSERT_NE(cover, old_cover);
    }

    emit Window()->sigEditArchive(archive);
    UiEditArchive* editor = Window()->findChild<UiEditArchive*>();
    ASSERT_NE(editor, nullptr);
    if (c.killed) {
      Window()->sltDoExit();
      Restart();
      ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    } else {
      editor->sltClose();
    }
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_EQ(Count("/api/archive/edit"), 2);
    const std::optional<FakeArchiveState::Archive> site = FakeArchiveState::Of(*site_).Find(aid);
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->title, "edited there");
    EXPECT_EQ(site->description, "said there");
    EXPECT_EQ(site->cover, cover);
    TearDown();
    SetUp();
  }
}

// The local copy takes an edit on the submitted page as it is sent. Refused
// by the site, the copy's texts that edit changed are what they were before
// (on disk too), save one the user changed in the copy since: else the
// copy's part order card and its next edit would name a title the site
// refused. With the answer lost the site may hold the edit: the copy keeps it.
TEST_F(MainWindowLocalCopyTest, AnEditRefusedOnTheSubmittedPageLeavesTheLocalCopy) {
  using Outcome = FakeReplyGate::Outcome;
  struct Case {
    const char* name;
    Outcome outcome;
    bool retitled;  // the user retitled the copy while the edit was on its way
    const char* title;  // the copy's, then
    bool old_description;  // the copy's description is the one from before the edit
  } const cases[] = {
      {"refused", Outcome::kRefuse, false, "", true},
      {"refused, the copy retitled meanwhile", Outcome::kRefuse, true, "retitled here", true},
      {"taken", Outcome::kAnswer, false, "edited there", false},
      {"answer lost", Outcome::kLoseAnswer, false, "edited there", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(&aid, &archive));
    StorePart(archive, "b", 2, false, true);  // paused half-way: the order waits
    Restore();
    const ugcInfo before = ArchiveStore::GetInstance()->GetUgcInfo(archive);
    ugcInfo sent = before;
    sent.id = -1;
    sent.title = "edited there";
    sent.description = "said there";
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/edit");
    Window()->sltSubmit(sent);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/edit") == 1; }));
    ASSERT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).title, "edited there");
    if (c.retitled) {
      ArchiveStore::GetInstance()->ModifyUgcInfo(
          archive, [](ugcInfo& copy) { copy.title = "retitled here"; });
    }
    ASSERT_TRUE(gate.Release("/api/archive/edit", 0, c.outcome));
    gate.Open("/api/archive/edit");
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    CloseDialogs();

    const std::string title = *c.title ? c.title : before.title;
    const std::string description = c.old_description ? before.description : "said there";
    const ugcInfo copy = ArchiveStore::GetInstance()->GetUgcInfo(archive);
    EXPECT_EQ(copy.title, title);
    EXPECT_EQ(copy.description, description);
    EXPECT_EQ(RowColumnOfArchive(archive, "title"), title);
    TearDown();
    SetUp();
  }
}

// The same for a copy never confirmed for submission: closing its editor
// sends no edit, so neither does the end of the login with the editor
// open. What was typed is not kept (the copy stays as the site has it),
// and the part order that waited for the editor goes after the restart, or
// the next login, its card naming no title the site never got.
TEST_F(MainWindowLocalCopyTest, AnUnconfirmedCopysEditorLeftOpenOwesNoEdit) {
  struct Case {
    const char* name;
    bool logout;  // else the client leaves and starts again
  } const cases[] = {{"the client left", false}, {"the member logged out", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    ArchiveStore::GetInstance()->DeleteVideoInfo(CopyOfMembersArchive(&aid, &archive));
    ArchiveStore::GetInstance()->ModifyUgcInfo(
        archive, [](ugcInfo& copy) { copy.is_conform_autoSubmit = false; });
    const qint64 b = StorePart(archive, "b", 2, false, true).upload.id;  // paused half-way
    Restore();
    ASSERT_FALSE(ArchiveStore::GetInstance()->GetUgcInfo(archive).IsComplete());
    ASSERT_NE(OpenEditorAndType(archive, "typed title"), nullptr);
    Window()->sltDeleteItem(b);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(Count("/api/archive/updateIndex"), 0);

    EndLoginAndRestore(c.logout);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Count("/api/archive/edit"), 0);
    const std::optional<FakeArchiveState::Archive> site = FakeArchiveState::Of(*site_).Find(aid);
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->title, "on the site");
    EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    EXPECT_EQ(NoticeTexts().filter(QStringLiteral("modify video success")).size(), 1)
        << NoticeTexts().join("|").toStdString();
    EXPECT_TRUE(NoticeTexts().filter(QStringLiteral("typed title")).isEmpty())
        << NoticeTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

}  // namespace

namespace {

// The user gives one of the site's parts of a local copy another title on
// the uploading page; the site holds that edit while the copy's file is
// added and its part order takes the copy (its row, the part list that sent
// the edit) off the page. The site then refuses the edit: the user is told,
// not left with the title shown as if the site had taken it.
TEST_F(MainWindowLocalCopyTest, ARefusedPartEditIsToldAfterTheCopyLeftThePage) {
  qint64 aid = -1;
  qint64 archive = -1;
  const qint64 a = CopyOfMembersArchive(&aid, &archive);
  Window()->show();
  AddHeld(a, [](FakeReplyGate& adds) {
    adds.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kLoseAnswer);
  });
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  CloseDialogs();
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/api/archive/video/edit");
  UiUploadingVideoWidget* row = RowOf(archive);
  ASSERT_NE(row, nullptr);
  UiUploadVideoScrollWidget* list = row->FileList();
  UiUploadVideoItem* item = nullptr;
  for (UiUploadVideoItem* shown : list->Items())
    if (shown->GetVideoId() == PartNamed(archive, "p1")) item = shown;
  ASSERT_NE(item, nullptr);
  {
    ChosenMenuEntry chosen(QStringLiteral("edit"));
    list->sltMenuOpt(item->pos() + QPoint(300, 10));
  }
  auto* dialog = Window()->findChild<UiEditVideoDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->TitleEdit()->SetText(QStringLiteral("typed title"));
  dialog->SaveButton()->click();
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/video/edit") == 1; }));

  Window()->sltStartItem(a);  // the retry finds the file there, and the order goes
  ASSERT_TRUE(
      testutil::WaitUntil([&] { return Window()->UploadingPanel()->GetArchiveCount() == 0; }));
  QCoreApplication::processEvents();
  ASSERT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();

  ASSERT_TRUE(gate.Release("/api/archive/video/edit", 0, FakeReplyGate::Outcome::kRefuse));
  gate.Open("/api/archive/video/edit");
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  EXPECT_EQ(SiteTitle(aid, "p1"), "p1");
  EXPECT_EQ(ConfirmTexts().size(), 1) << ConfirmTexts().join("|").toStdString();
}

// A local copy's file was added to the site's archive, but the answer was
// lost; the user then gives that part another title on the submitted page.
// The copy takes it as it is sent: the next add, finding the file there
// under that title, owes the site no title of its own that would undo the
// user's edit.
TEST_F(MainWindowLocalCopyTest, APartRetitledOnTheSubmittedPageWhileItsAddWentUnansweredKeepsIt) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "restarted" : "retried at once");
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    Window()->show();
    AddHeld(a, [](FakeReplyGate& gate) {
      gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kLoseAnswer);
    });
    ASSERT_TRUE(WaitForTasks());
    ASSERT_EQ(SiteParts(aid, "a"), 1);
    CloseDialogs();
    videoInfo there = ArchiveStore::GetInstance()->GetVideoInfo(a);
    there.eptitle = "retitled there";
    Window()->UploadedPanel()->Details()->PartList()->sltEditVideo(aid, there);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(SiteTitle(aid, "a"), "retitled there");

    if (restart)
      Restart();
    else
      Window()->sltStartItem(a);
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();

    EXPECT_EQ(SiteTitle(aid, "a"), "retitled there");
    EXPECT_EQ(Count("/api/archive/video/add"), 1);
    EXPECT_EQ(Count("/api/archive/video/edit"), 1);
    EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

// A local copy's file was added to the site's archive, but the answer was
// lost; the user then gives the part another title on the uploading page.
// The next add finds the file in the site's archive under the title the
// lost add gave it: the part's own title goes there too before the part
// order, also when that edit is refused at first (the user is told, the
// copy stays and its next start sends it) or cut by the client's end.
TEST_F(MainWindowLocalCopyTest, APartRetitledWhileItsAddWentUnansweredHasItsTitleOnTheSite) {
  using Outcome = FakeReplyGate::Outcome;
  struct Case {
    const char* name;
    bool restart;  // the next add comes with a restart, else a retry at once
    // What becomes of the first edit of the title (kAnswer: it goes through).
    Outcome first_edit;
  };
  const Case cases[] = {
      {"retried at once", false, Outcome::kAnswer},
      {"restarted", true, Outcome::kAnswer},
      {"its title refused at first", false, Outcome::kRefuse},
      {"its title cut by the client's end", false, Outcome::kDrop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 aid = -1;
    qint64 archive = -1;
    const qint64 a = CopyOfMembersArchive(&aid, &archive);
    Window()->show();
    AddHeld(a, [](FakeReplyGate& gate) {
      gate.Release("/api/archive/video/add", 0, Outcome::kLoseAnswer);
    });
    ASSERT_TRUE(WaitForTasks());
    ASSERT_EQ(SiteParts(aid, "a"), 1);
    CloseDialogs();
    Retitle(archive, a, QStringLiteral("typed title"));

    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    if (c.first_edit != Outcome::kAnswer) gate.Hold("/api/archive/video/edit");
    if (c.restart)
      Restart();
    else
      Window()->sltStartItem(a);
    if (c.first_edit != Outcome::kAnswer) {
      ASSERT_TRUE(
          testutil::WaitUntil([&] { return gate.Waiting("/api/archive/video/edit") == 1; }));
      EXPECT_EQ(Count("/api/archive/updateIndex"), 0);  // the order waits for the title
      if (c.first_edit == Outcome::kDrop) {
        // Killed before the answer: its next start sends it again.
        DestroyWindow();
        ASSERT_TRUE(Task::EndAll(std::chrono::milliseconds(0), std::chrono::seconds(10)));
        QuorApiImpl::SetTransfersAborted(false);
        ASSERT_TRUE(gate.Release("/api/archive/video/edit", 0, Outcome::kDrop));
        gate.Open("/api/archive/video/edit");
        Restart();
      } else {
        gate.Release("/api/archive/video/edit", 0, c.first_edit);
        gate.Open("/api/archive/video/edit");
        ASSERT_TRUE(WaitForTasks());
        QCoreApplication::processEvents();
        EXPECT_FALSE(ConfirmTexts().isEmpty());
        EXPECT_EQ(Count("/api/archive/updateIndex"), 0);
        EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 1);
        CloseDialogs();
        Restart();
      }
    }
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();

    EXPECT_EQ(SiteParts(aid, "a"), 1);
    EXPECT_EQ(SiteTitle(aid, "a"), "typed title");
    EXPECT_EQ(Count("/api/archive/video/add"), 1);
    EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

}  // namespace
