// An archive reaches the site once, and as the user left it, whatever
// became of an earlier commit of it: deleted on the site since, the client
// ended half-way through bringing it up to date, or deleted here. The
// site's archive an earlier commit added belongs to its local archive on
// the submitted page too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "MainWindowUploadEnv.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditDetailInfo.h"
#include "editor/UiEditVideoDialog.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "foundation/ArchiveStore.h"
#include "foundation/GetJsonValue.h"
#include "foundation/PresentationInfo.h"
#include "foundation/Profile.h"
#include "lists/PartRowChain.h"
#include "lists/UiUploadVideoItem.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoItem.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "lists/UiUploadWidget.h"
#include "lists/UiUploadingVideoWidget.h"
#include "server/tasks/Task.h"
#include "server/transport/QuorApi.h"
#include "support/ChosenMenuEntry.h"
#include "widgets/FileChooser.h"
#include "widgets/UiConfirmDialog.h"

namespace {

// While it lives, what `look` finds in one database file before each write
// transaction on it commits, and once more when asked at the end: every
// state on disk a client killed at one of its writes would come back to.
// Only connections opened after its making are watched (the client's opens
// at each login).
class DiskStates {
 public:
  using Look = std::function<std::string(SQLite::Database&)>;

  DiskStates(const QString& path, Look look)
      : path_(path.toStdString()), look_(std::move(look)) {
    live_ = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Hook));
  }
  ~DiskStates() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Hook));
    std::lock_guard<std::mutex> guard(mutex_);
    live_ = nullptr;
  }

  // The states seen so far are forgotten.
  void Forget() {
    std::lock_guard<std::mutex> guard(mutex_);
    states_.clear();
  }

  // The states seen before the writes, then the one on disk now.
  std::vector<std::string> States() {
    Take();
    std::lock_guard<std::mutex> guard(mutex_);
    return states_;
  }

 private:
  static int Hook(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(db, &OnCommit, db);
    return SQLITE_OK;
  }

  static int OnCommit(void* db) {
    std::lock_guard<std::mutex> guard(mutex_);
    const char* file = sqlite3_db_filename(static_cast<sqlite3*>(db), "main");
    if (!live_ || !file || !*file) return 0;
    const QString watched = QFileInfo(QString::fromStdString(live_->path_)).canonicalFilePath();
    if (!watched.isEmpty() && QFileInfo(QString::fromUtf8(file)).canonicalFilePath() == watched)
      live_->TakeLocked();
    return 0;
  }

  void Take() {
    std::lock_guard<std::mutex> guard(mutex_);
    TakeLocked();
  }

  // In a copy of the file: a commit takes its lock before the hook runs,
  // and writes its pages to the file only after it, so the file is as the
  // last commit left it (its rollback journal, left out, is that of the
  // write going on).
  void TakeLocked() {
    const QString copy = QString::fromStdString(path_) + QStringLiteral(".state");
    QFile::remove(copy);
    if (!QFile::copy(QString::fromStdString(path_), copy)) {
      states_.push_back("no file");
      return;
    }
    try {
      SQLite::Database db(copy.toStdString(), SQLite::OPEN_READONLY);
      states_.push_back(look_(db));
    } catch (const SQLite::Exception& e) {
      states_.push_back(std::string("unreadable: ") + e.what());
    }
    QFile::remove(copy);
  }

  static std::mutex mutex_;
  static DiskStates* live_;
  std::string path_;
  Look look_;
  std::vector<std::string> states_;
};

std::mutex DiskStates::mutex_;
DiskStates* DiskStates::live_ = nullptr;

class MainWindowSiteArchiveTest : public MainWindowUploadEnv {
 protected:
  // The archive's commit reached the site and ended as `earlier`; the aid
  // of the one archive the site then holds.
  void CommitEarlier(qint64 archive, Earlier earlier, qint64* aid) {
    CommitEndingAs(archive, earlier);
    CloseDialogs();
    ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
    *aid = FakeArchiveState::Of(*site_).All()[0].aid;
  }
  void TearDown() override {
    FileChooser::SetHandlerForTesting(
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    if (site_) FakeReplyGate::Of(*site_).OpenAll();
    MainWindowUploadEnv::TearDown();
  }

  // The stored archive, committed once: the site added it (with the file
  // "clip") and refused its submission; returns the aid it keeps.
  // A file this client never sent ("their_file"), put into the site's
  // archive otherwise (on the web) as its second part.
  void PutTheirPart(qint64 aid) {
    videoInfo theirs;
    theirs.eptitle = "theirs";
    theirs.index_order = 2;
    theirs.upload.filename = "their_file";
    ASSERT_EQ(GetJsonValue<int>(
                  QuorApi().AddPart(Profile::GetInstance()->GetAccessKey(), aid, theirs), "code"),
              0);
  }

  qint64 AddedNotSubmitted(qint64 archive) {
    CommitEndingAs(archive, Earlier::kSubmitRefused);
    CloseDialogs();
    const std::vector<FakeArchiveState::Archive> all = FakeArchiveState::Of(*site_).All();
    EXPECT_EQ(all.size(), 1u);
    if (all.size() != 1) return -1;
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).added_aid, all[0].aid);
    return all[0].aid;
  }

  // An archive on the site of the logged-in member's, which stays theirs
  // across logins with new keys.
  qint64 MembersSiteArchive(const std::vector<FakeArchiveState::Part>& parts) {
    FakeSite* site = site_.get();
    FakeArchiveState::Of(*site_).SetOwnerOf([site](const std::string& key) {
      return "mid:" + std::to_string(FakeAccounts::MidForKey(*site, key));
    });
    FakeArchiveState::Archive on_site;
    on_site.owner_key = "mid:" + std::to_string(FakeAccounts::kDemoMid);
    on_site.mid = FakeAccounts::kDemoMid;
    on_site.title = "on the site";
    on_site.parts = parts;
    return FakeArchiveState::Of(*site_).AddArchive(on_site);
  }

  // The submitted page shows the details of the site's archive as its view
  // has them, every part row built.
  UiUploadedVideoInfoWidget* ShowDetails(qint64 aid) {
    const nlohmann::json view = nlohmann::json::parse(
        QuorApi().GetUgcInfo(aid, Profile::GetInstance()->GetAccessKey()), nullptr, false);
    UiUploadedVideoInfoWidget* details = Window()->UploadedPanel()->Details();
    details->ShowArchiveView(view.at("data"), aid);
    const int parts = static_cast<int>(view.at("data").at("videos").size());
    EXPECT_TRUE(testutil::WaitUntil([&] { return details->PartList()->GetItemCount() == parts; }));
    return details;
  }

  // The site's archive's parts as (server file name, title), in its order.
  std::vector<std::pair<std::string, std::string>> PartsOnSite(qint64 aid) {
    std::optional<FakeArchiveState::Archive> found = FakeArchiveState::Of(*site_).Find(aid);
    std::vector<std::pair<std::string, std::string>> parts;
    if (!found) return parts;
    std::stable_sort(found->parts.begin(), found->parts.end(),
                     [](const auto& l, const auto& r) { return l.index < r.index; });
    for (const FakeArchiveState::Part& part : found->parts)
      parts.emplace_back(part.filename, part.eptitle);
    return parts;
  }
  // A site archive of `parts` parts (two or more) and a local record of it:
  // with `copy`, a local copy of its parts p1, p2 ... as the site has them;
  // else the local archive (clip, clip2 ...) whose commit added it, its
  // submission refused. The window restored with both.
  void SiteArchiveWithRecord(bool copy, int parts, qint64* aid, qint64* record) {
    if (copy) {
      std::vector<FakeArchiveState::Part> there;
      for (int i = 1; i <= parts; ++i)
        there.push_back({"p" + std::to_string(i), "p" + std::to_string(i), "", i, i});
      *aid = MembersSiteArchive(there);
      LogIn();
      ASSERT_TRUE(WaitForTasks());
      CopyOfTwoParts(*aid, record);
      for (int i = 3; i <= parts; ++i)
        StorePart(*record, "p" + std::to_string(i), i, true, false, true, 1000, 1000, false);
      Restore();
    } else {
      *record = ReadyArchive();
      for (int i = 2; i <= parts; ++i) StorePart(*record, "clip" + std::to_string(i), i, true);
      Restore();
      *aid = AddedNotSubmitted(*record);
    }
  }
  // A local copy of the site's archive holding its parts p1 and p2 as the
  // site has them; its first part.
  videoInfo CopyOfTwoParts(qint64 aid, qint64* copy) {
    *copy = StoreArchive(true, aid);
    const videoInfo p1 = StorePart(*copy, "p1", 1, true, false, true, 1000, 1000, false);
    StorePart(*copy, "p2", 2, true, false, true, 1000, 1000, false);
    return p1;
  }
  // The titles of the site's archive's parts, in its order.
  std::vector<std::string> TitlesOnSite(qint64 aid) {
    std::vector<std::string> titles;
    for (const auto& part : PartsOnSite(aid)) titles.push_back(part.second);
    return titles;
  }
  // Until the local copy has left the store or a box was shown, and every
  // task has ended.
  void WaitUntilTheCopySettles(qint64 copy) {
    ASSERT_TRUE(testutil::WaitUntil([&] {
      return ArchiveStore::GetInstance()->GetUgcInfo(copy).id == -1 || !ConfirmTexts().isEmpty();
    }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
  }
  // A ready local archive whose commit's add reached the site with its
  // answer lost; the site's archive it added.
  void ArchiveWithItsAddLost(qint64* archive, qint64* aid) {
    *archive = ReadyArchive();
    CommitEndingAs(*archive, Earlier::kAddLost);
    CloseDialogs();
    ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
    *aid = FakeArchiveState::Of(*site_).All()[0].aid;
  }
  // The user retitles the site's archive on the submitted page; with
  // `killed`, the client is killed while the edit waits at the site, whose
  // answer is then lost, and started again.
  void RetitleThere(qint64 aid, const std::string& title, bool killed) {
    ShowDetails(aid);
    ugcInfo sent = Window()->UploadedPanel()->GetShownUgcInfo();
    ASSERT_EQ(sent.aid, aid);
    sent.title = title;
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    const std::string path = "/api/archive/edit";
    if (killed) gate.Hold(path);
    Window()->sltSubmit(sent);
    if (killed) {
      ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));
      DestroyWindow();
      gate.Unhold(path);
      gate.Release(path, 0, FakeReplyGate::Outcome::kLoseAnswer);
      ASSERT_TRUE(WaitForTasks());
      Restart();
    }
    ASSERT_TRUE(WaitForTasks());
    ASSERT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, title);
  }

  // What a kill at a write would leave on disk of a part deleted on the
  // submitted page: the part in its record, its deletion kept to send again,
  // and how many parts share a number with another of their archive.
  static std::string PartAndItsDeletionOnDisk(SQLite::Database& db, const std::string& file) {
    if (!db.tableExists("part_withdrawal")) return "no tables";
    SQLite::Statement query(db,
                            "SELECT (SELECT count(*) FROM archive_video WHERE filename = ?1), "
                            "(SELECT count(*) FROM part_withdrawal WHERE file_name = ?1), "
                            "(SELECT count(*) - count(DISTINCT tree_id || ':' || index_order) "
                            "FROM archive_video);");
    query.bind(1, file);
    query.executeStep();
    return "part " + std::to_string(query.getColumn(0).getInt()) + ", deletion kept " +
           std::to_string(query.getColumn(1).getInt()) + ", numbers shared " +
           std::to_string(query.getColumn(2).getInt());
  }

  // The first of the `parts` parts of the site's archive, `file`, deleted
  // on the submitted page, the site holding the deletion's answer.
  void DeleteFirstPartThereHeld(qint64 aid, int parts, const std::string& file) {
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), parts);
    ASSERT_EQ(list->Item(0)->Part().upload.filename, file);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    const std::string path = "/api/archive/video/del";
    gate.Hold(path);
    DeleteRowThere(list, 0);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));
    QCoreApplication::processEvents();
  }

  // The part of row `row` deleted on the submitted page, as by its menu.
  static void DeleteRowThere(UiUploadedVideoScrollWidget* list, int row) {
    {
      ChosenMenuEntry none(QStringLiteral("(none)"));
      list->sltMenuOpt(list->Item(row)->geometry().center());
    }
    list->sltDoDel();
  }

  // No part edit held at the site gives up waiting for its answer while the
  // object lives: only the first one's answer (or the client's end) may
  // send the second.
  struct LongTimeouts {
    LongTimeouts() { QuorApi::SetTimeoutsForTesting(std::chrono::minutes(10), std::chrono::minutes(10)); }
    ~LongTimeouts() { QuorApi::ResetTimeoutsForTesting(); }
  };

  // Logs in, shows a site archive of two parts and retitles its first part
  // "first", then "second": the site holds the edits at `path`, the first
  // one is there. The archive's aid in *aid.
  void RetitleTwiceTheFirstHeld(const std::string& path, qint64* aid) {
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    *aid = SiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
    UiUploadedVideoScrollWidget* list = ShowDetails(*aid)->PartList();
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold(path);
    videoInfo part = list->Item(0)->Part();
    part.eptitle = "first";
    list->sltEditVideo(*aid, part);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));
    part.eptitle = "second";
    list->sltEditVideo(*aid, part);
  }
};

// The site added the archive and refused its submission; the archive shows
// on the submitted page (unsubmitted) and the user deletes it there. The
// next submit of the local archive, told by the site that the kept aid
// names no archive, adds it anew instead of failing at every try.
TEST_F(MainWindowSiteArchiveTest, AKeptAidWhoseArchiveIsGoneFromTheSiteDoesNotFailEverySubmit) {
  const qint64 archive = ReadyArchive();
  FakeArchiveState& site = FakeArchiveState::Of(*site_);
  CommitEndingAs(archive, Earlier::kSubmitRefused);
  ASSERT_EQ(site.All().size(), 1u);
  const qint64 aid = site.All()[0].aid;
  ASSERT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).added_aid, aid);

  // Deleted on the site, as the submitted page's delete does.
  QuorApi().DelVideo(aid, Profile::GetInstance()->GetAccessKey());
  ASSERT_TRUE(site.All().empty());

  for (int attempt = 0; attempt < 3; ++attempt) {
    if (ArchiveStore::GetInstance()->GetUgcInfo(archive).id == -1) break;
    CloseDialogs();
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
  }
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1)
      << "still local after " << Count("/api/archive/view") << " views and "
      << Count("/api/archive/add") << " add(s); last box: "
      << ConfirmTexts().join("|").toStdString();
  ASSERT_EQ(site.All().size(), 1u);
  EXPECT_TRUE(site.All()[0].submitted);
}

// A commit that went through: until the archive has left the database, no
// write leaves its row naming neither the site's archive (a kept aid) nor a
// commit whose outcome is unknown. A client killed right after such a write
// would come back with the archive local, and its next commit would add it
// to the site a second time instead of finding the one submitted.
TEST_F(MainWindowSiteArchiveTest, NoWriteOfACommitThatWentThroughLeavesItToBeAddedAgain) {
  const Earlier cases[] = {Earlier::kNone, Earlier::kSubmitRefused, Earlier::kAddLost};
  for (const Earlier earlier : cases) {
    SCOPED_TRACE(NameOf(earlier));
    const qint64 archive = ReadyArchive();
    CommitEndingAs(archive, earlier);
    CloseDialogs();
    LogRowWrites("archive", "NEW.forward || ':' || NEW.round");
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    const std::vector<FakeArchiveState::Archive> all = FakeArchiveState::Of(*site_).All();
    ASSERT_EQ(all.size(), 1u);
    ASSERT_TRUE(all[0].submitted);

    const std::vector<std::string> writes = RowWrites(archive);
    const auto sent = std::find_if(writes.begin(), writes.end(), [](const std::string& w) {
      return w.size() > 2 && w.compare(w.size() - 2, 2, ":1") == 0;
    });
    ASSERT_NE(sent, writes.end()) << testing::PrintToString(writes);
    EXPECT_TRUE(std::find(sent, writes.end(), "0:0") == writes.end())
        << "writes (forward:round): " << testing::PrintToString(writes);
    TearDown();
    SetUp();
  }
}

// A commit that went through: the archive's row leaves the database before
// (or with) its part rows, never after one of them. A client killed after a
// part row went would come back with the archive local, naming the site's
// archive, without that part: its next commit would take the part's file
// away from the submitted archive on the site.
TEST_F(MainWindowSiteArchiveTest, ACommittedArchiveLeavesTheDatabaseBeforeItsParts) {
  const qint64 archive = ReadyArchive();
  StorePart(archive, "clip2", 2, true);
  {
    SQLite::Database db((home_->DataDir() + "/10001/ugc_info.db").toStdString(),
                        SQLite::OPEN_READWRITE);
    db.exec("CREATE TABLE test_delete_log(n INTEGER PRIMARY KEY AUTOINCREMENT, what TEXT);");
    db.exec("CREATE TRIGGER test_delete_archive AFTER DELETE ON archive BEGIN INSERT INTO "
            "test_delete_log(what) VALUES ('archive ' || OLD.id); END;");
    db.exec("CREATE TRIGGER test_delete_part AFTER DELETE ON archive_video BEGIN INSERT INTO "
            "test_delete_log(what) VALUES ('part of ' || OLD.tree_id); END;");
  }
  Window()->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
  ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);

  // Within the deletion's one write the archive row goes first: a part
  // row deleted before it went in a write of its own.
  SQLite::Database db((home_->DataDir() + "/10001/ugc_info.db").toStdString(),
                      SQLite::OPEN_READONLY);
  SQLite::Statement query(db, "SELECT what FROM test_delete_log ORDER BY n;");
  std::vector<std::string> deletes;
  while (query.executeStep()) deletes.push_back(query.getColumn(0).getString());
  ASSERT_FALSE(deletes.empty());
  EXPECT_EQ(deletes.front(), "archive " + std::to_string(archive))
      << "deletes: " << testing::PrintToString(deletes);
}

// The add's answer was lost (the archive is on the site with the file
// "clip"); the user then gives the part another file ("clip2") and submits
// again. That commit finds the archive and is adding "clip2" when the
// client ends (the add never reaches the site). The site's archive still
// holds "clip" (the new parts go in before the old ones go): the next
// submit finds it again, and no second archive is added.
TEST_F(MainWindowSiteArchiveTest, ClientLeftWhileTheSitesArchiveHadNoPartAddsNoSecondArchive) {
  const qint64 archive = ReadyArchive();
  FakeArchiveState& site = FakeArchiveState::Of(*site_);
  site.DropReply("/api/archive/add");
  Window()->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(site.All().size(), 1u);
  ASSERT_TRUE(ArchiveStore::GetInstance()->GetUgcInfo(archive).commit_outcome_unknown);

  ArchiveStore::GetInstance()->DeleteVideoInfo(PartNamed(archive, "clip"));
  StorePart(archive, "clip2", 1, true);
  CloseDialogs();
  SubmitHeld(archive, "/api/archive/video/add");
  ASSERT_EQ(site.All()[0].parts.size(), 1u);  // "clip" stays until "clip2" is in
  ASSERT_EQ(site.All()[0].parts[0].filename, "clip");

  // The client ends; its part add never gets through.
  DestroyWindow();
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Unhold("/api/archive/video/add");
  gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kDrop);
  ASSERT_TRUE(WaitForTasks());
  Restart();

  CloseDialogs();
  Window()->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/api/archive/add"), 1);
  EXPECT_EQ(site.All().size(), 1u);
  ASSERT_EQ(site.All().size(), 1u);
  EXPECT_TRUE(site.All()[0].submitted);
  ASSERT_EQ(site.All()[0].parts.size(), 1u);
  EXPECT_EQ(site.All()[0].parts[0].filename, "clip2");
}

// The site submitted the archive but the answer was lost: the row stays,
// with the aid kept, while the archive is in review on the site. The user
// deletes the row; the site's archive is to go too, but the site refuses
// that deletion: the user is told that it stays there, to delete it among
// the submitted archives.
TEST_F(MainWindowSiteArchiveTest, ADeletionTheSiteRefusedDoesNotLeaveTheArchiveSubmittedUnsaid) {
  const qint64 archive = ReadyArchive();
  FakeArchiveState& site = FakeArchiveState::Of(*site_);
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  SubmitHeld(archive, "/api/archive/submit");
  gate.Unhold("/api/archive/submit");
  gate.Release("/api/archive/submit", 0, FakeReplyGate::Outcome::kLoseAnswer);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(site.All().size(), 1u);
  ASSERT_TRUE(site.All()[0].submitted);
  ASSERT_NE(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
  CloseDialogs();

  site.InjectReply("/api/archive/del", R"({"code":-500,"message":"busy"})");
  UiUploadingVideoWidget* row = RowOf(archive);
  ASSERT_NE(row, nullptr);
  emit row->sigDelWidget(archive);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(Count("/api/archive/del"), 1);

  EXPECT_EQ(site.All().size(), 1u);
  EXPECT_EQ(ConfirmTexts(),
            QStringList{"the archive could not be deleted on the site, pls delete it among the "
                        "submitted ones"});
}

// The site added the archive and refused its submission; the submitted
// page lists it, and there the user gives it a file: a new part, or a new
// file for its part. The file goes into the local archive whose commit
// added it (no second local archive beside it), and so to the site, where
// the next commit keeps it: the site's archive ends submitted with what the
// user gave it.
TEST_F(MainWindowSiteArchiveTest, AFileGivenOnTheSubmittedPageToAKeptAidsArchiveStaysThere) {
  struct Case {
    const char* name;
    bool replace;  // the part's file replaced; else a part added
  } const cases[] = {{"a part added", false}, {"the part's file replaced", true}};
  // The site's archive is the local archive's whether its aid is kept (the
  // submit was refused) or the add's answer was lost (its next commit finds
  // the archive by the files it sent).
  for (const Earlier earlier : {Earlier::kSubmitRefused, Earlier::kAddLost})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(earlier)) + ", " + c.name);
    const qint64 archive = ReadyArchive();
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(CommitEarlier(archive, earlier, &aid));
    UiUploadedVideoInfoWidget* details = ShowDetails(aid);
    const QString path = MakeVideo(QStringLiteral("given.mp4"), 700);
    if (c.replace)
      Window()->sltChangeVideoFromUploaded(path, details->PartList()->Item(0)->Part());
    else
      Window()->sltAddPartFromUploaded(aid, path);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 1);

    // The file goes up and reaches the site's archive.
    ASSERT_TRUE(testutil::WaitUntil([&] {
      for (const auto& part : PartsOnSite(aid))
        if (part.second == "given") return true;
      return false;
    }));
    ASSERT_TRUE(WaitForTasks());
    // The user submits the local archive, should it still be there.
    if (ArchiveStore::GetInstance()->GetUgcInfo(archive).id != -1) {
      CloseDialogs();
      Window()->sltSubmit(archive);
      ASSERT_TRUE(WaitForTasks());
    }

    const std::vector<std::string> expected =
        c.replace ? std::vector<std::string>{"given"} : std::vector<std::string>{"clip", "given"};
    EXPECT_EQ(TitlesOnSite(aid), expected);
    ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
    EXPECT_TRUE(FakeArchiveState::Of(*site_).All()[0].submitted);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

// The site added the archive and refused its submission; the next commit
// of the local archive is on its way. What the user does to the site's
// archive on the submitted page meanwhile is refused with the notice, as
// for a held local copy: that commit changes the same archive.
TEST_F(MainWindowSiteArchiveTest, TheSubmittedPageHoldsAKeptAidsArchiveWhileItsCommitIsOnItsWay) {
  struct Case {
    const char* name;
    std::function<void(UiUploadedVideoInfoWidget*)> act;
  };
  const std::vector<Case> cases = {
      {"delete the archive", [](UiUploadedVideoInfoWidget* d) { d->sltDoDeleteArchive(); }},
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
    const qint64 archive = ReadyArchive();
    const qint64 aid = AddedNotSubmitted(archive);
    UiUploadedVideoInfoWidget* details = ShowDetails(aid);
    SubmitHeld(archive, "/api/archive/view");
    int files_chosen = 0;
    FileChooser::SetHandlerForTesting([&](QWidget*, const QString&, const QString&, const QString&) {
      ++files_chosen;
      return QString();
    });

    c.act(details);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ToastShown("archive is on its way, pls wait"));
    EXPECT_EQ(files_chosen, 0);
    for (QWidget* shown : Window()->findChildren<QWidget*>()) {
      if (shown->isHidden()) continue;
      EXPECT_EQ(qobject_cast<UiConfirmDialog*>(shown), nullptr);
      EXPECT_EQ(qobject_cast<UiEditArchive*>(shown), nullptr);
    }
    FakeReplyGate::Of(*site_).Open("/api/archive/view");
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(Count("/api/archive/del"), 0);
    EXPECT_EQ(Count("/api/archive/video/del"), 0);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
    EXPECT_TRUE(FakeArchiveState::Of(*site_).All()[0].submitted);
    TearDown();
    SetUp();
  }
}

// The site added the archive and refused its submission (or the commit's
// answer was lost, so that the withdrawal looks the archive up first); the
// user deletes the local archive, and the taking back of the site's archive
// waits at the site (sent at the deletion, or again at the start after the
// client was killed with it on its way). That withdrawal has looked at the
// archive's files and deletes it whole: a change on the submitted page
// meanwhile is refused with the notice, instead of going up only to be
// deleted with it.
TEST_F(MainWindowSiteArchiveTest, TheSubmittedPageHoldsADeletedArchivesSiteArchiveWhileItGoes) {
  struct Act {
    const char* name;
    std::function<void(UiUploadedVideoInfoWidget*)> act;
  };
  const std::vector<Act> acts = {
      {"replace the part's file",
       [](UiUploadedVideoInfoWidget* d) {
         UiUploadedVideoScrollWidget* list = d->PartList();
         {
           ChosenMenuEntry none(QStringLiteral("(none)"));
           list->sltMenuOpt(list->Item(0)->geometry().center());
         }
         list->sltChangeVideo();
       }},
      {"add a file", [](UiUploadedVideoInfoWidget* d) { d->PartList()->sltAddItem(); }},
      {"edit the archive", [](UiUploadedVideoInfoWidget* d) { d->sltEditItem(); }},
      {"delete a part",
       [](UiUploadedVideoInfoWidget* d) {
         ChosenMenuEntry chosen(QStringLiteral("delete"));
         UiUploadedVideoScrollWidget* list = d->PartList();
         list->sltMenuOpt(list->Item(0)->geometry().center());
       }},
  };
  for (const Earlier earlier : {Earlier::kSubmitRefused, Earlier::kAddLost})
  for (const bool killed : {false, true})
  for (const Act& a : acts) {
    SCOPED_TRACE(std::string(NameOf(earlier)) + ", " + (killed ? "after a kill, " : "") + a.name);
    const qint64 archive = ReadyArchive();
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(CommitEarlier(archive, earlier, &aid));
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/del");
    Window()->sltDelArchive(archive, 0);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/del") == 1; }));
    if (killed) {
      DestroyWindow();
      gate.Release("/api/archive/del", 0, FakeReplyGate::Outcome::kDrop);
      ASSERT_TRUE(WaitForTasks());
      Singleton<ArchiveStore>::Destroy();
      Singleton<DBHelper>::Destroy();
      LoggedOutFlag = true;
      LogIn();
      ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/del") == 1; }));
    }
    ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
    UiUploadedVideoInfoWidget* details = ShowDetails(aid);
    int files_chosen = 0;
    const QString path = MakeVideo(QStringLiteral("added.mp4"), 700);
    FileChooser::SetHandlerForTesting([&](QWidget*, const QString&, const QString&, const QString&) {
      ++files_chosen;
      return path;
    });

    a.act(details);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ToastShown("archive is on its way, pls wait"));
    EXPECT_EQ(files_chosen, 0);
    for (QWidget* shown : Window()->findChildren<QWidget*>()) {
      if (shown->isHidden()) continue;
      EXPECT_EQ(qobject_cast<UiConfirmDialog*>(shown), nullptr);
      EXPECT_EQ(qobject_cast<UiEditArchive*>(shown), nullptr);
    }
    EXPECT_TRUE(ArchiveStore::GetInstance()->GetAllUgcInfo().empty());
    gate.Open("/api/archive/del");
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_TRUE(FakeArchiveState::Of(*site_).All().empty());
    EXPECT_EQ(Count("/api/archive/video/add"), 0);
    EXPECT_EQ(Count("/api/archive/video/del"), 0);
    EXPECT_EQ(Count("/api/archive/edit"), 0);
    EXPECT_TRUE(ArchiveStore::GetInstance()->Withdrawals().empty());
    EXPECT_TRUE(ConfirmTexts().isEmpty());
    TearDown();
    SetUp();
  }
}

// The site added the archive and refused its submission; then a file this
// client never sent was put into that archive (by another client, or on
// the submitted page by an earlier version of this one). Neither the next
// commit nor deleting the local archive takes that file away: the commit
// keeps it, and the deletion leaves the site's archive there and says so.
TEST_F(MainWindowSiteArchiveTest, AFileThisClientNeverSentStaysInTheSitesArchive) {
  struct Case {
    const char* name;
    bool delete_local;  // the user deletes the local archive; else submits it again
  } const cases[] = {{"submitted again", false}, {"deleted here", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 archive = ReadyArchive();
    const qint64 aid = AddedNotSubmitted(archive);
    PutTheirPart(aid);

    if (c.delete_local) {
      UiUploadingVideoWidget* row = RowOf(archive);
      ASSERT_NE(row, nullptr);
      emit row->sigDelWidget(archive);
    } else {
      Window()->sltSubmit(archive);
    }
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();

    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(PartsOnSite(aid), (std::vector<std::pair<std::string, std::string>>{
                                    {"clip", "clip"}, {"their_file", "theirs"}}));
    EXPECT_EQ(Count("/api/archive/video/del"), 0);
    EXPECT_EQ(Count("/api/archive/del"), 0);
    if (c.delete_local) {
      EXPECT_EQ(ConfirmTexts(),
                QStringList{"the archive could not be deleted on the site, pls delete it among "
                            "the submitted ones"});
    } else {
      ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
      EXPECT_TRUE(FakeArchiveState::Of(*site_).All()[0].submitted);
    }
    TearDown();
    SetUp();
  }
}

// The site added the archive and refused its submission, then the user
// deleted it there: the next commit adds it anew. That add's answer is
// lost and the user retitles the archive, or the client is left while the
// add is on its way: the submit after that finds the archive the add put
// on the site, by what it sent, instead of adding a second one.
TEST_F(MainWindowSiteArchiveTest, AnArchiveAddedAnewAfterItsKeptAidWentIsAddedOnce) {
  struct Case {
    const char* name;
    bool client_left;  // else the add's answer is lost and the user retitles
  } const cases[] = {{"answer lost, then retitled", false}, {"client left meanwhile", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 archive = ReadyArchive();
    FakeArchiveState& site = FakeArchiveState::Of(*site_);
    const qint64 aid = AddedNotSubmitted(archive);
    QuorApi().DelVideo(aid, Profile::GetInstance()->GetAccessKey());
    ASSERT_TRUE(site.All().empty());

    if (c.client_left) {
      SubmitHeld(archive, "/api/archive/add");
      DestroyWindow();
      FakeReplyGate::Of(*site_).Open("/api/archive/add");
      ASSERT_TRUE(WaitForTasks());
      Restart();
    } else {
      site.DropReply("/api/archive/add");
      Window()->sltSubmit(archive);
      ASSERT_TRUE(WaitForTasks());
      ArchiveStore::GetInstance()->ModifyUgcInfo(
          archive, [](ugcInfo& a) { a.title = "stored archive, renamed"; });
    }
    ASSERT_EQ(site.All().size(), 1u);
    ASSERT_NE(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);

    CloseDialogs();
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(Count("/api/archive/add"), 2);
    ASSERT_EQ(site.All().size(), 1u);
    EXPECT_TRUE(site.All()[0].submitted);
    EXPECT_EQ(PartsOnSite(site.All()[0].aid),
              (std::vector<std::pair<std::string, std::string>>{{"clip", "clip"}}));
    TearDown();
    SetUp();
  }
}

// The site added the archive (with the files "clip" and "clip2") and
// refused its submission, or the add's answer was lost. On the submitted
// page the user retitles a part of it, deletes one, or puts the second
// first: the local archive takes the change too, and its next commit keeps
// it on the site instead of bringing back what the local archive held.
TEST_F(MainWindowSiteArchiveTest, AChangeOnTheSubmittedPageToAKeptAidsArchiveOutlivesItsCommit) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  enum class Change { kRetitle, kDelete, kReorder };
  struct Case {
    const char* name;
    Change change;
    Parts expected;
  } const cases[] = {
      {"a part retitled", Change::kRetitle, Parts{{"clip", "retitled there"}, {"clip2", "clip2"}}},
      {"a part deleted", Change::kDelete, Parts{{"clip2", "clip2"}}},
      {"the parts reordered", Change::kReorder, Parts{{"clip2", "clip2"}, {"clip", "clip"}}},
  };
  for (const Earlier earlier : {Earlier::kSubmitRefused, Earlier::kAddLost})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(earlier)) + ", " + c.name);
    const qint64 archive = ReadyArchive();
    StorePart(archive, "clip2", 2, true);
    Window()->ReloadUploads();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(CommitEarlier(archive, earlier, &aid));
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 2);
    videoInfo part = list->Item(0)->Part();
    ASSERT_EQ(part.upload.filename, "clip");
    if (c.change == Change::kDelete) {
      DeleteRowThere(list, 0);
    } else if (c.change == Change::kRetitle) {
      part.eptitle = "retitled there";
      list->sltEditVideo(aid, part);
    } else {
      ASSERT_TRUE(list->Chain()->Move(list->Item(1), 0));
      list->Chain()->Finish();  // the order goes once the rows are in place
    }
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(PartsOnSite(aid), c.expected);
    // The local archive's row shows what it holds now.
    UiUploadingVideoWidget* row = RowOf(archive);
    for (auto* built : Window()->UploadingPanel()->Body()->Rows())
      if (built->GetArchiveId() == archive) row = built;
    ASSERT_NE(row, nullptr);
    std::vector<std::string> shown;
    for (UiUploadVideoItem* item : row->FileList()->Items())
      shown.push_back(item->Title().toStdString());
    std::vector<std::string> titles;
    for (const auto& on_site : c.expected) titles.push_back(on_site.second);
    EXPECT_EQ(shown, titles);

    CloseDialogs();
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(PartsOnSite(aid), c.expected);
    ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
    EXPECT_TRUE(FakeArchiveState::Of(*site_).All()[0].submitted);
    TearDown();
    SetUp();
  }
}

// A part deleted on the submitted page for the archive an earlier commit
// added (with the files "clip" and "clip2"): the client ends, or the member
// logs out, while the deletion waits at the site, which takes it. The local
// archive no longer holds the part once the member is back: its next
// commit, which goes on with that archive, leaves the file out instead of
// adding it again.
TEST_F(MainWindowSiteArchiveTest, APartDeletedThereOutlivesAnEndBeforeItsAnswer) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  for (const Earlier earlier : {Earlier::kSubmitRefused, Earlier::kAddLost})
  for (const bool restart : {true, false}) {
    SCOPED_TRACE(std::string(NameOf(earlier)) + (restart ? ", restart" : ", logout"));
    const qint64 archive = ReadyArchive();
    StorePart(archive, "clip2", 2, true);
    Window()->ReloadUploads();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(CommitEarlier(archive, earlier, &aid));
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 2);
    ASSERT_EQ(list->Item(1)->Part().upload.filename, "clip2");
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    const std::string path = "/api/archive/video/del";
    gate.Hold(path);
    DeleteRowThere(list, 1);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));

    if (restart) {
      DestroyWindow();
    } else {
      Window()->sltLogout();
    }
    gate.Unhold(path);
    gate.Release(path, 0,
                 restart ? FakeReplyGate::Outcome::kLoseAnswer : FakeReplyGate::Outcome::kAnswer);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    if (restart) {
      Restart();
    } else {
      LogIn();
      ASSERT_TRUE(WaitForTasks());
    }
    ASSERT_EQ(PartsOnSite(aid), (Parts{{"clip", "clip"}}));

    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(PartsOnSite(aid), (Parts{{"clip", "clip"}}));
    EXPECT_EQ(Count("/api/archive/video/add"), 0);
    TearDown();
    SetUp();
  }
}

// A part deleted on the submitted page for the archive an earlier commit
// added: while that deletion waits at the site, the user submits the local
// archive again, whose commit takes the file out of the site's archive
// itself (the local archive no longer holds it) and then fails to submit.
// The page's deletion, reaching a site that no longer holds the file, is
// refused: that is no refusal of the user's deletion, and the part stays
// out of the local archive, whose next commit leaves the file out instead
// of adding it again.
TEST_F(MainWindowSiteArchiveTest, APageDeletionTheCommitGotAheadOfKeepsThePartOut) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  const qint64 record = ReadyArchive();
  StorePart(record, "clip2", 2, true);
  Restore();
  const qint64 aid = AddedNotSubmitted(record);
  UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
  ASSERT_EQ(list->GetItemCount(), 2);
  ASSERT_EQ(list->Item(1)->Part().upload.filename, "clip2");
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  const std::string path = "/api/archive/video/del";
  gate.Hold(path);
  DeleteRowThere(list, 1);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));

  FakeArchiveState::Of(*site_).InjectReply("/api/archive/submit",
                                           R"({"code":21050,"message":"later"})");
  Window()->sltSubmit(record);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 2; }));
  ASSERT_TRUE(gate.Release(path, 1));  // the commit's deletion goes first
  ASSERT_TRUE(testutil::WaitUntil([&] { return !Window()->IsCommitInFlight(record); }));
  ASSERT_EQ(Count("/api/archive/submit"), 2);
  ASSERT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(record).added_aid, aid);
  gate.Open(path);  // then the page's
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_EQ(PartsOnSite(aid), (Parts{{"clip", "clip"}}));
  std::vector<std::string> files;
  for (const videoInfo& part : ArchiveStore::GetInstance()->GetVideosOfUgc(record))
    files.push_back(part.upload.filename);
  EXPECT_EQ(files, (std::vector<std::string>{"clip"}));

  CloseDialogs();
  Window()->sltSubmit(record);
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(record).id, -1);
  EXPECT_EQ(PartsOnSite(aid), (Parts{{"clip", "clip"}}));
}

// A part deleted on the submitted page leaves the archive's local record
// (its local copy, the local archive an earlier commit added it for) as
// the deletion goes; the site refuses it and keeps the file. The part comes
// back into that record, in its place: the copy's part order, the archive's
// next commit, keep the file the site still holds.
TEST_F(MainWindowSiteArchiveTest, APartWhoseDeletionThereIsRefusedComesBack) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  for (const bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "local copy" : "local archive an earlier commit added it for");
    qint64 aid = -1;
    qint64 record = -1;
    SiteArchiveWithRecord(copy, 2, &aid, &record);
    const std::string first = copy ? "p1" : "clip";
    const std::string second = copy ? "p2" : "clip2";
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 2);
    ASSERT_EQ(list->Item(0)->Part().upload.filename, first);
    FakeArchiveState::Of(*site_).InjectReply("/api/archive/video/del",
                                             R"({"code":21020,"message":"no"})");
    DeleteRowThere(list, 0);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(PartsOnSite(aid).size(), 2u);

    std::vector<std::string> files;
    for (const videoInfo& part : ArchiveStore::GetInstance()->GetVideosOfUgc(record))
      files.push_back(part.upload.filename);
    EXPECT_EQ(files, (std::vector<std::string>{first, second}));
    std::vector<std::string> shown;
    for (UiUploadingVideoWidget* row : Window()->UploadingPanel()->Body()->Rows()) {
      if (row->GetArchiveId() != record) continue;
      for (UiUploadVideoItem* item : row->FileList()->Items())
        shown.push_back(
            ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId()).upload.filename);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{first, second}));
    if (!copy) {
      CloseDialogs();
      Window()->sltSubmit(record);
      ASSERT_TRUE(WaitForTasks());
      EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(record).id, -1);
      EXPECT_EQ(PartsOnSite(aid), (Parts{{"clip", "clip"}, {"clip2", "clip2"}}));
    }
    TearDown();
    SetUp();
  }
}

// A part deleted on the submitted page leaves the archive's local record
// (its local copy, the local archive an earlier commit added it for) in the
// write that keeps its deletion on disk: a client killed at any of its
// writes while the site holds the answer comes back with the part still
// there or with the deletion to send again, never with the part gone and
// nothing to take its file out of the site's archive (which the record no
// longer names, so that the site refuses its every part order).
TEST_F(MainWindowSiteArchiveTest, APartDeletedThereLeavesTheDiskWithItsDeletionKept) {
  for (const bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "local copy" : "local archive an earlier commit added it for");
    const std::string deleted = copy ? "p1" : "clip";
    DiskStates disk(home_->DataDir() + "/10001/ugc_info.db", [&](SQLite::Database& db) {
      return PartAndItsDeletionOnDisk(db, deleted);
    });
    qint64 aid = -1;
    qint64 record = -1;
    SiteArchiveWithRecord(copy, 2, &aid, &record);
    disk.Forget();
    DeleteFirstPartThereHeld(aid, 2, deleted);

    const std::vector<std::string> states = disk.States();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), "part 1, deletion kept 0, numbers shared 0")
        << testing::PrintToString(states);
    EXPECT_EQ(states.back(), "part 0, deletion kept 1, numbers shared 0");
    for (const std::string& state : states)
      EXPECT_EQ(state.find("part 0, deletion kept 0"), std::string::npos)
          << testing::PrintToString(states);
    FakeReplyGate::Of(*site_).OpenAll();
    TearDown();
    SetUp();
  }
}

// A part deleted on the submitted page, whose deletion the site refuses,
// comes back into the archive's local record in the write that ends its
// kept deletion, the parts after it numbered anew: a client killed at any
// of its writes comes back with the part or with its deletion kept, never
// without either (the part lost, its file on the site), and with no two
// parts numbered alike.
TEST_F(MainWindowSiteArchiveTest, APartBackAfterARefusedDeletionThereReachesTheDiskInOneWrite) {
  for (const bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "local copy" : "local archive an earlier commit added it for");
    const std::string deleted = copy ? "p1" : "clip";
    DiskStates disk(home_->DataDir() + "/10001/ugc_info.db", [&](SQLite::Database& db) {
      return PartAndItsDeletionOnDisk(db, deleted);
    });
    qint64 aid = -1;
    qint64 record = -1;
    SiteArchiveWithRecord(copy, 3, &aid, &record);
    DeleteFirstPartThereHeld(aid, 3, deleted);
    disk.Forget();
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    const std::string path = "/api/archive/video/del";
    gate.Unhold(path);
    ASSERT_TRUE(gate.Release(path, 0, FakeReplyGate::Outcome::kRefuse));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    const std::vector<videoInfo> back = ArchiveStore::GetInstance()->GetVideosOfUgc(record);
    ASSERT_EQ(back.size(), 3u);
    ASSERT_EQ(back[0].upload.filename, deleted);

    const std::vector<std::string> states = disk.States();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), "part 0, deletion kept 1, numbers shared 0")
        << testing::PrintToString(states);
    EXPECT_EQ(states.back(), "part 1, deletion kept 0, numbers shared 0")
        << testing::PrintToString(states);
    for (const std::string& state : states)
      EXPECT_TRUE(state == "part 0, deletion kept 1, numbers shared 0" ||
                  state == "part 1, deletion kept 0, numbers shared 0")
          << testing::PrintToString(states);
    TearDown();
    SetUp();
  }
}

// The site added the local archive with four parts and refused its
// submission. On the submitted page the user deletes its second part, and
// retitles its last one (whose row is written at once) while the site holds
// the deletion's answer. The parts after the deleted one move up a place,
// their rows taking the numbers of the places they come to: on disk in the
// deletion's write. A client killed at any of its writes comes back with
// no two parts of the archive numbered alike (the last one written with
// its new number while the one before it kept the same number on disk),
// which the next commit would send for the site to order as it pleases.
TEST_F(MainWindowSiteArchiveTest, APartDeletedThereLeavesNoTwoPartsNumberedAlikeOnDisk) {
  DiskStates disk(home_->DataDir() + "/10001/ugc_info.db", [](SQLite::Database& db) {
    if (!db.tableExists("archive_video")) return std::string("no tables");
    SQLite::Statement query(db, "SELECT filename, index_order FROM archive_video ORDER BY id;");
    std::string numbers;
    std::set<int> taken;
    bool alike = false;
    while (query.executeStep()) {
      numbers += query.getColumn(0).getString() + " P" + query.getColumn(1).getString() + ", ";
      alike = !taken.insert(query.getColumn(1).getInt()).second || alike;
    }
    return numbers + (alike ? "two numbered alike" : "each numbered apart");
  });
  const qint64 record = ReadyArchive();
  StorePart(record, "clip2", 2, true);
  StorePart(record, "clip3", 3, true);
  StorePart(record, "clip4", 4, true);
  Restore();
  const qint64 aid = AddedNotSubmitted(record);
  UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
  ASSERT_EQ(list->GetItemCount(), 4);
  ASSERT_EQ(list->Item(1)->Part().upload.filename, "clip2");
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  const std::string path = "/api/archive/video/del";
  gate.Hold(path);
  disk.Forget();
  DeleteRowThere(list, 1);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));
  videoInfo last = list->Item(3)->Part();
  ASSERT_EQ(last.upload.filename, "clip4");
  last.eptitle = "retitled";
  list->sltEditVideo(aid, last);
  ASSERT_TRUE(testutil::WaitUntil([&] {
    const std::vector<std::string> titles = TitlesOnSite(aid);
    return std::find(titles.begin(), titles.end(), "retitled") != titles.end();
  }));
  QCoreApplication::processEvents();
  ASSERT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(PartNamed(record, "clip4")).eptitle,
            "retitled");

  const std::vector<std::string> states = disk.States();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), "clip P1, clip3 P2, clip4 P3, each numbered apart")
      << testing::PrintToString(states);
  for (const std::string& state : states) {
    const bool apart = state.find("each numbered apart") != std::string::npos;
    EXPECT_TRUE(apart) << state << " in " << testing::PrintToString(states);
  }
  gate.OpenAll();
}

// A local copy's new file the site holds, though the copy does not know it:
// the answer of its add was lost and the look-up that followed failed, so
// its row offers a retry. The user deletes the file on the submitted page
// instead; the site refuses and keeps it. The part comes back into the copy
// and its add goes on, looking for the file there first (the site listed
// it): the copy's part order follows and the copy leaves the page, the file
// on the site once. Also when the copy took the site's earlier refusal of
// the add for its outcome.
TEST_F(MainWindowSiteArchiveTest, AKeptPartOfACopyGoesOnIntoTheSitesArchive) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  const std::string kView = "/api/archive/view";
  for (const bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "its add's answer lost" : "its add never sent");
    const qint64 aid =
        MembersSiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}, {"p3", "p3", "", 3, 3}});
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    qint64 copy = -1;
    CopyOfTwoParts(aid, &copy);
    const videoInfo p3 = StorePart(copy, "p3", 3, true);
    ArchiveStore* store = ArchiveStore::GetInstance();
    if (lost) {
      ASSERT_TRUE(store->SetAddOutcome(p3.upload.id, true));
      FakeArchiveState::Of(*site_).InjectReply(kView, R"({"code":-500,"message":"busy"})");
    } else {
      // Refused, as the site refuses a file it already holds.
      FakeArchiveState::Of(*site_).InjectReply("/api/archive/video/add",
                                               R"({"code":21020,"message":"no"})");
    }
    Restore();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    UiUploadingVideoWidget* row = nullptr;
    for (UiUploadingVideoWidget* built : Window()->UploadingPanel()->Body()->Rows())
      if (built->GetArchiveId() == copy) row = built;
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->FileList()->Items().size(), 3u);
    ASSERT_FALSE(row->FileList()->Items()[2]->RetryButton()->isHidden());
    ASSERT_FALSE(store->GetVideoInfo(p3.upload.id).IsOnSite());
    CloseDialogs();

    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 3);
    ASSERT_EQ(list->Item(2)->Part().upload.filename, "p3");
    FakeArchiveState::Of(*site_).InjectReply("/api/archive/video/del",
                                             R"({"code":21020,"message":"no"})");
    {
      ChosenMenuEntry none(QStringLiteral("(none)"));
      list->sltMenuOpt(list->Item(2)->geometry().center());
    }
    const int adds = Count("/api/archive/video/add");
    list->sltDoDel();
    WaitUntilTheCopySettles(copy);
    EXPECT_EQ(store->GetUgcInfo(copy).id, -1) << ConfirmTexts().join("|").toStdString();
    EXPECT_EQ(PartsOnSite(aid), (Parts{{"p1", "p1"}, {"p2", "p2"}, {"p3", "p3"}}));
    // Found there (looked for first), not sent again.
    EXPECT_EQ(Count("/api/archive/video/add"), adds);
    TearDown();
    SetUp();
  }
}

// The user retitles a part twice while the site holds the first edit. The
// site may act on waiting requests in any order: were both on their way, the
// older title taken after the newer one would undo the user's last edit. The
// second waits for the first one's answer, then goes; when the client leaves
// before that answer, it goes as the client leaves, after the first.
TEST_F(MainWindowSiteArchiveTest, ASecondRetitleOfAPartGoesAfterTheFirst) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  const LongTimeouts long_timeouts;
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "the client leaves" : "the site answers the newest waiting first");
    const std::string path = "/api/archive/video/edit";
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(RetitleTwiceTheFirstHeld(path, &aid));
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    // Every edit on its way is at the site (the window holds one task of
    // its own).
    ASSERT_TRUE(testutil::WaitUntil([&] {
      return gate.Waiting(path) + 1 == static_cast<std::size_t>(Task::LiveTaskCount());
    }));

    if (leave) {
      // As the client ends: what the site got it acts on, oldest first, and
      // the answers find nobody.
      Window()->sltDoExit();
      ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 2; }));
      DestroyWindow();
      gate.Unhold(path);
      for (const char* title : {"first", "second"}) {
        ASSERT_TRUE(gate.Release(path, 0, FakeReplyGate::Outcome::kLoseAnswer));
        ASSERT_TRUE(testutil::WaitUntil([&] { return PartsOnSite(aid)[0].second == title; }));
      }
      ASSERT_TRUE(WaitForTasks());
      Restart();
    } else {
      // Whatever waits, the newest goes first, and the site has acted on it
      // before the next one goes.
      while (const std::size_t waiting = gate.Waiting(path)) {
        const std::vector<FakeReplyGate::Params> params = gate.WaitingParams(path);
        ASSERT_EQ(params.size(), waiting);
        std::string title;
        for (const auto& param : params.back())
          if (param.first == "eptitle") title = param.second;
        ASSERT_TRUE(gate.Release(path, waiting - 1));
        ASSERT_TRUE(testutil::WaitUntil([&] { return PartsOnSite(aid)[0].second == title; }));
        // The next edit is at the site, or both have been.
        ASSERT_TRUE(testutil::WaitUntil(
            [&] { return gate.Waiting(path) > 0 || Count(path) == 2; }));
      }
      gate.Open(path);
      ASSERT_TRUE(WaitForTasks());
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(PartsOnSite(aid), (Parts{{"p1", "second"}, {"p2", "p2"}}));
    EXPECT_EQ(Count(path), 2);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

// The second retitle waits for the first, held at the site; the member
// logs out and another logs in before the first one's answer, then the
// client leaves. The waiting edit was the first member's: it does not go
// with the second member's key.
TEST_F(MainWindowSiteArchiveTest, ARetitleWaitingWhenItsLoginEndsIsNotSentWithTheNext) {
  const LongTimeouts long_timeouts;
  const std::string path = "/api/archive/video/edit";
  qint64 aid = -1;
  ASSERT_NO_FATAL_FAILURE(RetitleTwiceTheFirstHeld(path, &aid));
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  Window()->sltLogout();
  LogInAsOther(10002);
  gate.Open(path);
  ASSERT_TRUE(WaitForTasks());
  Window()->sltDoExit();
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  EXPECT_EQ(Count(path), 1);
  EXPECT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"first", "p2"}));
}

// A part retitled on the submitted page for the archive an earlier commit
// added: the client is killed while the edit waits at the site, which takes
// it. The local archive holds that title after the restart: its next commit
// keeps it on the site instead of undoing it.
TEST_F(MainWindowSiteArchiveTest, APartRetitledThereOutlivesAKillBeforeItsAnswer) {
  for (const Earlier earlier : {Earlier::kSubmitRefused, Earlier::kAddLost}) {
    SCOPED_TRACE(NameOf(earlier));
    const qint64 archive = ReadyArchive();
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(CommitEarlier(archive, earlier, &aid));
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 1);
    videoInfo part = list->Item(0)->Part();
    part.eptitle = "retitled there";
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    const std::string path = "/api/archive/video/edit";
    gate.Hold(path);
    list->sltEditVideo(aid, part);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));

    DestroyWindow();
    gate.Unhold(path);
    gate.Release(path, 0, FakeReplyGate::Outcome::kLoseAnswer);
    ASSERT_TRUE(WaitForTasks());
    Restart();
    ASSERT_EQ(PartsOnSite(aid), (std::vector<std::pair<std::string, std::string>>{
                                    {"clip", "retitled there"}}));

    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(PartsOnSite(aid), (std::vector<std::pair<std::string, std::string>>{
                                    {"clip", "retitled there"}}));
    TearDown();
    SetUp();
  }
}

// The parts of the archive an earlier commit added are reordered on the
// submitted page, and the local archive is submitted again while the rows
// still slide into the new order. The order is the user's already: the
// local archive takes it before its commit reads what to send, so that the
// commit's answer, which takes the archive off the uploading page, never
// leaves behind an order the site did not get (the page's order, sent at
// the slide's end, may be cut short by the client's end).
TEST_F(MainWindowSiteArchiveTest, ACommitTakesAPageOrderStillSliding) {
  for (const Earlier earlier : {Earlier::kSubmitRefused, Earlier::kAddLost}) {
    SCOPED_TRACE(NameOf(earlier));
    const qint64 archive = ReadyArchive();
    StorePart(archive, "clip2", 2, true);
    Window()->ReloadUploads();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(CommitEarlier(archive, earlier, &aid));
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 2);
    ASSERT_TRUE(list->Chain()->Move(list->Item(1), 0));
    ASSERT_TRUE(list->Chain()->Reordering());

    Window()->sltSubmit(archive);
    std::vector<std::string> local;
    for (const videoInfo& part : ArchiveStore::GetInstance()->GetVideosOfUgc(archive))
      local.push_back(part.upload.filename + ":" + std::to_string(part.index_order));
    std::sort(local.begin(), local.end());
    EXPECT_EQ(local, (std::vector<std::string>{"clip2:1", "clip:2"}));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    using Parts = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(PartsOnSite(aid), (Parts{{"clip2", "clip2"}, {"clip", "clip"}}));
    TearDown();
    SetUp();
  }
}

// A part of the archive an earlier commit added is retitled twice on the
// submitted page, the first edit held at the site, and the local archive
// (which took the newest title) is submitted meanwhile. Its commit, which
// sends the part titles there, would go beside the held edit: acted on
// last, that older title would undo the newest one, and a kill before the
// held edit's answer loses the newest edit still waiting for it. The
// commit waits (refused with a word); submitted again after a kill, it
// brings the newest title to the site.
TEST_F(MainWindowSiteArchiveTest, ACommitWaitsForAPartEditOnTheSubmittedPage) {
  for (const Earlier earlier : {Earlier::kSubmitRefused, Earlier::kAddLost}) {
    SCOPED_TRACE(NameOf(earlier));
    const qint64 archive = ReadyArchive();
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(CommitEarlier(archive, earlier, &aid));
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 1);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    const std::string path = "/api/archive/video/edit";
    gate.Hold(path);
    videoInfo part = list->Item(0)->Part();
    part.eptitle = "first";
    list->sltEditVideo(aid, part);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));
    part.eptitle = "second";
    list->sltEditVideo(aid, part);

    Window()->sltSubmit(archive);
    EXPECT_FALSE(Window()->IsCommitInFlight(archive));
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, archive);

    DestroyWindow();
    gate.Unhold(path);
    while (gate.Release(path, 0, FakeReplyGate::Outcome::kLoseAnswer)) {
    }
    ASSERT_TRUE(WaitForTasks());
    Restart();
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(PartsOnSite(aid), (std::vector<std::pair<std::string, std::string>>{
                                    {"clip", "second"}}));
    TearDown();
    SetUp();
  }
}

// The archive an earlier commit added is retitled on the submitted page:
// the local archive takes what was sent there, so that its next commit
// keeps it on the site instead of putting its own title back; also when the
// client was killed before the edit's answer came.
TEST_F(MainWindowSiteArchiveTest, AnArchiveRetitledThereKeepsItsTitleThroughItsCommit) {
  for (const bool killed : {false, true})
  for (const Earlier earlier : {Earlier::kSubmitRefused, Earlier::kAddLost}) {
    SCOPED_TRACE(std::string(NameOf(earlier)) + (killed ? ", killed" : ""));
    const qint64 archive = ReadyArchive();
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(CommitEarlier(archive, earlier, &aid));
    ASSERT_NO_FATAL_FAILURE(RetitleThere(aid, "renamed there", killed));
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).title, "renamed there");

    CloseDialogs();
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
    EXPECT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, "renamed there");
    EXPECT_TRUE(FakeArchiveState::Of(*site_).Find(aid)->submitted);
    TearDown();
    SetUp();
  }
}

// A commit of the archive reached the site, but its answer was lost. On
// the submitted page the user retitles the site's archive (the client
// killed before the edit's answer, or not), then retitles the local
// archive and commits again; the member has submitted many archives
// since, so the site's is on none of the newest pages. The look-up finds
// it by the title sent there and goes on with it: the site holds the file
// once, in that archive, which bears the local archive's new title and is
// submitted.
TEST_F(MainWindowSiteArchiveTest, AnArchiveRetitledThereIsFoundByThatTitleAfterARetitleHere) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed before the edit's answer" : "the edit answered");
    qint64 archive = -1;
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(ArchiveWithItsAddLost(&archive, &aid));
    const FakeArchiveState::Archive added = *FakeArchiveState::Of(*site_).Find(aid);
    ASSERT_FALSE(added.submitted);
    ASSERT_TRUE(ArchiveStore::GetInstance()->GetUgcInfo(archive).commit_outcome_unknown);
    ASSERT_NO_FATAL_FAILURE(RetitleThere(aid, "retitled there", killed));
    // Two pages and more of the member's archives, newer than that one.
    for (int i = 0; i < 25; ++i) {
      FakeArchiveState::Part part;
      part.filename = "elsewhere_" + std::to_string(i);
      part.eptitle = "elsewhere";
      part.index = 1;
      MembersSiteArchive({part});
    }
    CloseDialogs();
    ASSERT_TRUE(ArchiveStore::GetInstance()->ModifyUgcInfo(
        archive, [](ugcInfo& kept) { kept.title = "retitled here"; }));
    ArchiveStore::GetInstance()->SaveAll();
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());

    EXPECT_EQ(Count("/api/archive/add"), 1);
    std::vector<long long> holding;
    for (const FakeArchiveState::Archive& there : FakeArchiveState::Of(*site_).All())
      for (const FakeArchiveState::Part& part : there.parts)
        if (part.filename == added.parts.at(0).filename) holding.push_back(there.aid);
    EXPECT_EQ(holding, std::vector<long long>{aid});
    ASSERT_TRUE(FakeArchiveState::Of(*site_).Find(aid).has_value());
    EXPECT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, "retitled here");
    EXPECT_TRUE(FakeArchiveState::Of(*site_).Find(aid)->submitted);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    TearDown();
    SetUp();
  }
}

// A commit of the archive (files "clip" and "clip2") reached the site, but
// its answer was lost. The next commit looks for the site's archive first;
// while that look-up waits at the site, the submitted page shows the
// archive, which nothing names as the local archive's yet. The user changes
// it there: a part deleted or retitled, the parts reordered, the archive
// retitled. The commit then finds the archive and brings it to what the
// local archive held when it left: a change the page took meanwhile would
// be undone. Either the page refuses it with the notice (the site's archive
// stays as committed), or it outlives the commit.
TEST_F(MainWindowSiteArchiveTest, APageChangeWhileALookingCommitWaitsIsNotUndone) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  enum class Change { kDeletePart, kRetitlePart, kReorder, kRetitleArchive };
  struct Case {
    const char* name;
    Change change;
    Parts changed;  // the site's parts once the change is taken
  } const cases[] = {
      {"a part deleted", Change::kDeletePart, Parts{{"clip2", "clip2"}}},
      {"a part retitled", Change::kRetitlePart,
       Parts{{"clip", "retitled there"}, {"clip2", "clip2"}}},
      {"the parts reordered", Change::kReorder, Parts{{"clip2", "clip2"}, {"clip", "clip"}}},
      {"the archive retitled", Change::kRetitleArchive, Parts{{"clip", "clip"}, {"clip2", "clip2"}}},
  };
  const auto mouse = &MainWindowUploadEnv::SendLeftMouse;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 archive = ReadyArchive();
    StorePart(archive, "clip2", 2, true);
    Window()->ReloadUploads();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    CommitEndingAs(archive, Earlier::kAddLost);
    CloseDialogs();
    ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
    const qint64 aid = FakeArchiveState::Of(*site_).All()[0].aid;
    const std::string title = FakeArchiveState::Of(*site_).Find(aid)->title;
    const Parts before = PartsOnSite(aid);
    ASSERT_EQ(before, (Parts{{"clip", "clip"}, {"clip2", "clip2"}}));
    ASSERT_TRUE(ArchiveStore::GetInstance()->GetUgcInfo(archive).commit_outcome_unknown);
    UiUploadedVideoInfoWidget* details = ShowDetails(aid);
    UiUploadedVideoScrollWidget* list = details->PartList();
    SubmitHeld(archive, "/api/search/adminSubVideo");

    if (c.change == Change::kDeletePart) {
      {
        ChosenMenuEntry chosen(QStringLiteral("delete"));
        list->sltMenuOpt(list->Item(0)->geometry().center());
      }
      UiConfirmDialog* question = Window()->findChild<UiConfirmDialog*>();
      if (question && !question->isHidden()) question->OkButton()->click();
    } else if (c.change == Change::kRetitlePart) {
      {
        ChosenMenuEntry chosen(QStringLiteral("edit"));
        list->sltMenuOpt(list->Item(0)->geometry().center());
      }
      if (UiEditVideoDialog* editor = Window()->findChild<UiEditVideoDialog*>()) {
        editor->TitleEdit()->SetText(QStringLiteral("retitled there"));
        editor->SaveButton()->click();
      }
    } else if (c.change == Change::kReorder) {
      const QRect last = list->Item(1)->geometry();
      const QPoint drop(last.center().x(), last.top() + last.height() * 3 / 4);
      mouse(list, QEvent::MouseButtonPress, list->Item(0)->geometry().center());
      mouse(list, QEvent::MouseMove, drop);
      mouse(list, QEvent::MouseButtonRelease, drop);
      list->Chain()->Finish();  // the order goes once the rows are in place
    } else {
      details->sltEditItem();
      if (UiEditArchive* editor = Window()->findChild<UiEditArchive*>()) {
        editor->DetailPage()->TitleEdit()->SetText(QStringLiteral("renamed there"));
        editor->sltSubmit();
      }
    }
    QCoreApplication::processEvents();
    const bool refused = ToastShown("archive is on its way, pls wait");
    const std::string title_changed =
        c.change == Change::kRetitleArchive ? "renamed there" : title;
    // Taken, the change reaches the site before the look-up goes on.
    if (!refused) {
      ASSERT_TRUE(testutil::WaitUntil([&] {
        return PartsOnSite(aid) == c.changed &&
               FakeArchiveState::Of(*site_).Find(aid)->title == title_changed;
      }));
    }

    FakeReplyGate::Of(*site_).Open("/api/search/adminSubVideo");
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
    EXPECT_TRUE(FakeArchiveState::Of(*site_).All()[0].submitted);
    EXPECT_EQ(PartsOnSite(aid), refused ? before : c.changed) << (refused ? "refused" : "taken");
    EXPECT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, refused ? title : title_changed)
        << (refused ? "refused" : "taken");
    TearDown();
    SetUp();
  }
}

// The commit of a local archive is on its way: the site added the archive
// and holds the submission's answer, so the client knows no aid of it yet.
// On the submitted page the user gives that archive's part another file:
// it belongs to the local archive, whose request is on its way, so it is
// refused (the user is told) and the part keeps its file and its title; no
// second local archive takes it.
TEST_F(MainWindowSiteArchiveTest, AFileGivenWhileTheAddingCommitWaitsIsRefusedAndChangesNothing) {
  const qint64 archive = ReadyArchive();
  SubmitHeld(archive, "/api/archive/submit");
  ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
  const qint64 aid = FakeArchiveState::Of(*site_).All()[0].aid;
  UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
  ASSERT_EQ(list->GetItemCount(), 1);

  Window()->sltChangeVideoFromUploaded(MakeVideo(QStringLiteral("given.mp4"), 700),
                                       list->Item(0)->Part());
  QCoreApplication::processEvents();
  EXPECT_TRUE(ToastShown("archive is on its way, pls wait"));
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 1);
  const std::vector<videoInfo> parts = ArchiveStore::GetInstance()->GetVideosOfUgc(archive);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].upload.filename, "clip");
  UiUploadingVideoWidget* row = RowOf(archive);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->FileList()->Items().size(), 1u);
  EXPECT_EQ(row->FileList()->Items()[0]->Title().toStdString(), "clip");

  FakeReplyGate::Of(*site_).Open("/api/archive/submit");
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
  ASSERT_EQ(FakeArchiveState::Of(*site_).All().size(), 1u);
  EXPECT_TRUE(FakeArchiveState::Of(*site_).All()[0].submitted);
  EXPECT_EQ(PartsOnSite(aid), (std::vector<std::pair<std::string, std::string>>{{"clip", "clip"}}));
}

// The site added the archive and refused its submission; then a file this
// client never sent was put into it. On the submitted page the user gives
// that part another file: the local archive the site's archive belongs to
// holds no such part, and neither a part of its own (the site's part would
// stay beside it) nor a second local archive would replace it. The file is
// not taken, and the user is told so, instead of it being dropped unsaid.
TEST_F(MainWindowSiteArchiveTest, AFileGivenForAPartTheLocalArchiveLacksIsNotDroppedUnsaid) {
  const qint64 archive = ReadyArchive();
  const qint64 aid = AddedNotSubmitted(archive);
  PutTheirPart(aid);
  UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
  ASSERT_EQ(list->GetItemCount(), 2);
  ASSERT_EQ(list->Item(1)->Part().upload.filename, "their_file");

  Window()->sltChangeVideoFromUploaded(MakeVideo(QStringLiteral("given.mp4"), 700),
                                       list->Item(1)->Part());
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  EXPECT_EQ(ConfirmTexts(), QStringList{"the file was not taken: the archive on the uploading "
                                        "page does not hold this part"});
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 1);
  EXPECT_EQ(ArchiveStore::GetInstance()->GetVideosOfUgc(archive).size(), 1u);
  EXPECT_EQ(PartsOnSite(aid), (std::vector<std::pair<std::string, std::string>>{
                                  {"clip", "clip"}, {"their_file", "theirs"}}));
}

// A part of a submitted archive is given another file: in the archive's
// local copy on the uploading page, on the submitted page, or there a
// second time (the copy's part has the first new file then). Once the new
// file is up, the site's archive holds it in the old file's place, the copy
// leaves the uploading page and no box is shown; the last file chosen is
// the one that goes.
TEST_F(MainWindowSiteArchiveTest, AReplacedFileOfASubmittedArchiveTakesTheOldOnesPlace) {
  enum class Where { kUploadingPage, kSubmittedPage, kSubmittedPageTwice };
  struct Case {
    const char* name;
    Where where;
  } const cases[] = {{"uploading page", Where::kUploadingPage},
                     {"submitted page", Where::kSubmittedPage},
                     {"submitted page, twice", Where::kSubmittedPageTwice}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = SiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
    const QString path = MakeVideo(QStringLiteral("better take.mp4"), 3000);
    if (c.where == Where::kUploadingPage) {
      qint64 copy = -1;
      const videoInfo p1 = CopyOfTwoParts(aid, &copy);
      Restore();
      Window()->sltChangeVideo(path, p1.upload.id);
    } else {
      UiUploadedVideoInfoWidget* details = ShowDetails(aid);
      const videoInfo p1 = details->PartList()->Item(0)->Part();
      if (c.where == Where::kSubmittedPageTwice) {
        FakeReplyGate::Of(*site_).Hold("/get_vupload_url");
        Window()->sltChangeVideoFromUploaded(MakeVideo(QStringLiteral("first take.mp4"), 2000),
                                             p1);
        FakeReplyGate::Of(*site_).Open("/get_vupload_url");
      }
      Window()->sltChangeVideoFromUploaded(path, p1);
    }
    ASSERT_TRUE(testutil::WaitUntil([&] {
      return Count("/api/archive/updateIndex") > 0 || !ConfirmTexts().isEmpty();
    }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();

    EXPECT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"better take", "p2"}));
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

// A part of a submitted archive is given another file on the submitted
// page; the local copy made for it is opened in the editor while the file
// goes up, the site adds it meanwhile, and the editor is closed without a
// submission. The copy lacks what a submission needs (it was never
// confirmed), so closing sends no edit: its part order, which waited for
// the editor, goes all the same, and the copy leaves the uploading page
// under a card with the site's title, not the one typed and never sent.
TEST_F(MainWindowSiteArchiveTest, ACopysOrderThatWaitedForItsEditorGoesWhenItClosesUnsubmitted) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = SiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
  UiUploadedVideoInfoWidget* details = ShowDetails(aid);
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/get_vupload_url");
  Window()->sltChangeVideoFromUploaded(MakeVideo(QStringLiteral("better take.mp4"), 3000),
                                       details->PartList()->Item(0)->Part());
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/get_vupload_url") == 1; }));
  const std::map<qint64, ugcInfo> stored = ArchiveStore::GetInstance()->GetAllUgcInfo();
  ASSERT_EQ(stored.size(), 1u);
  const qint64 copy = stored.begin()->first;
  ASSERT_FALSE(stored.begin()->second.IsComplete());
  emit Window()->sigEditArchive(copy);
  UiEditArchive* editor = Window()->findChild<UiEditArchive*>();
  ASSERT_NE(editor, nullptr);
  gate.Open("/get_vupload_url");
  ASSERT_TRUE(testutil::WaitUntil([&] { return SiteParts(aid, "p1") == 0; }));
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_EQ(Count("/api/archive/updateIndex"), 0);  // not under the open editor

  editor->DetailPage()->TitleEdit()->SetText(QStringLiteral("typed title"));
  editor->sltClose();
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(copy).title, "on the site");
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  EXPECT_EQ(Count("/api/archive/edit"), 0);
  EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
  EXPECT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"better take", "p2"}));
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(copy).id, -1);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
  EXPECT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, "on the site");
  EXPECT_TRUE(NoticeTexts().contains(QStringLiteral("on the site|modify video success")))
      << NoticeTexts().join("|").toStdString();
}

// A file is given on the submitted page for a part the details no longer
// list (they were shown again while the file was being chosen, and the
// site's archive had lost the part). No local copy is made that would hold
// neither the file nor anything to send, and stay for good: the user is
// told, the file is not taken, and nothing goes to the site.
TEST_F(MainWindowSiteArchiveTest, AFileGivenForAPartNoLongerListedMakesNoIdleCopy) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = SiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
  UiUploadedVideoInfoWidget* details = ShowDetails(aid);
  videoInfo gone = details->PartList()->Item(0)->Part();
  gone.upload.filename = "gone_file";
  Window()->sltChangeVideoFromUploaded(MakeVideo(QStringLiteral("better take.mp4"), 3000), gone);
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();

  EXPECT_TRUE(ArchiveStore::GetInstance()->GetAllUgcInfo().empty());
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ToastShown(QStringLiteral("archive is on its way, pls wait")));
  EXPECT_EQ(Count("/get_vupload_url"), 0);
  EXPECT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"p1", "p2"}));
}

// The site's view of its archive says nothing of its parts' states (or
// says it otherwise than in a text). A file given there for the archive, or
// for one of its parts, goes into it all the same: the parts the site lists
// are the site's, not files of the local copy still to upload, so the copy's
// part order follows the new file and the copy leaves the uploading page.
TEST_F(MainWindowSiteArchiveTest, TheSitesPartsWithoutAStateAreTheSitesInALocalCopy) {
  struct Case {
    const char* name;
    nlohmann::json state;  // what the view says of each part's state; null: nothing
    bool replace;
    std::vector<std::string> titles;  // the site's archive's, in its order
  };
  const std::vector<Case> cases = {{"no state, a file added", nullptr, false, {"p1", "p2", "given"}},
                                   {"a number, a file added", 0, false, {"p1", "p2", "given"}},
                                   {"no state, a part replaced", nullptr, true, {"given", "p2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = SiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
    nlohmann::json view = nlohmann::json::parse(
        QuorApi().GetUgcInfo(aid, Profile::GetInstance()->GetAccessKey()), nullptr, false);
    for (nlohmann::json& part : view.at("data").at("videos")) {
      if (c.state.is_null())
        part.erase("state");
      else
        part["state"] = c.state;
    }
    UiUploadedVideoInfoWidget* details = Window()->UploadedPanel()->Details();
    details->ShowArchiveView(view.at("data"), aid);
    ASSERT_TRUE(testutil::WaitUntil([&] { return details->PartList()->GetItemCount() == 2; }));
    const QString path = MakeVideo(QStringLiteral("given.mp4"), 700);
    if (c.replace)
      Window()->sltChangeVideoFromUploaded(path, details->PartList()->Item(0)->Part());
    else
      Window()->sltAddPartFromUploaded(aid, path);
    ASSERT_TRUE(testutil::WaitUntil([&] {
      return Count("/api/archive/updateIndex") > 0 || !ConfirmTexts().isEmpty();
    }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();

    EXPECT_EQ(TitlesOnSite(aid), c.titles);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

// The site numbers two parts of its archive alike (or leaves their numbers
// out). A file given on the submitted page for the first of them replaces
// that part alone: the other keeps its file, the site's archive ends with
// the new file in the first one's place and the second one after it, and
// the local copy leaves the uploading page.
TEST_F(MainWindowSiteArchiveTest, AFileGivenForOneOfPartsNumberedAlikeReplacesThatPartAlone) {
  struct Case {
    const char* name;
    int pick;  // the row given the file
    std::vector<std::string> titles;  // the site's archive's, in its order
  } const cases[] = {{"the first", 0, {"better take", "p2"}},
                     {"the second", 1, {"p1", "better take"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = SiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 1, 2}});
    UiUploadedVideoInfoWidget* details = ShowDetails(aid);
    const videoInfo picked = details->PartList()->Item(c.pick)->Part();
    Window()->sltChangeVideoFromUploaded(MakeVideo(QStringLiteral("better take.mp4"), 3000),
                                         picked);
    ASSERT_TRUE(testutil::WaitUntil([&] {
      return Count("/api/archive/updateIndex") > 0 || !ConfirmTexts().isEmpty();
    }));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();

    EXPECT_EQ(TitlesOnSite(aid), c.titles);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

// A part of a local copy is given another file, and the client is killed
// on the way: before the site's answer to the new file's add, before the
// old file's deletion reached the site, after it without its answer, or
// before the part order. After the restart the site's archive holds the
// new file once, in the old one's place, and the copy leaves the uploading
// page.
TEST_F(MainWindowSiteArchiveTest, AReplacementCutShortByAKillGoesOnAfterTheRestart) {
  struct Case {
    const char* name;
    const char* held;  // the request the client is killed on
    FakeReplyGate::Outcome outcome;
  } const cases[] = {
      {"add answer lost", "/api/archive/video/add", FakeReplyGate::Outcome::kLoseAnswer},
      {"deletion not sent", "/api/archive/video/del", FakeReplyGate::Outcome::kDrop},
      {"deletion answer lost", "/api/archive/video/del", FakeReplyGate::Outcome::kLoseAnswer},
      {"order not sent", "/api/archive/updateIndex", FakeReplyGate::Outcome::kDrop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = MembersSiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
    qint64 copy = -1;
    const videoInfo p1 = CopyOfTwoParts(aid, &copy);
    Restore();
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold(c.held);
    Window()->sltChangeVideo(MakeVideo(QStringLiteral("better take.mp4"), 3000), p1.upload.id);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(c.held) == 1; }));

    DestroyWindow();
    gate.Unhold(c.held);
    gate.Release(c.held, 0, c.outcome);
    ASSERT_TRUE(WaitForTasks());
    Restart();
    WaitUntilTheCopySettles(copy);

    EXPECT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"better take", "p2"}));
    EXPECT_EQ(Count("/api/archive/video/add"), 1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

// A part order set on the submitted page for an archive whose local copy
// waits to add a new file: the client is killed (or left) before the
// site's answer to the order, which the site took. After the restart the
// copy's own order, sent once its file is in, keeps the member's order
// rather than put the old one back.
TEST_F(MainWindowSiteArchiveTest, APageOrderUnansweredAtTheEndIsTheLocalCopys) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = MembersSiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
  qint64 copy = -1;
  CopyOfTwoParts(aid, &copy);
  StorePart(copy, "p3", 3, true);  // what made the copy
  UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
  ASSERT_EQ(list->GetItemCount(), 2);
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/api/archive/updateIndex");
  ASSERT_TRUE(list->Chain()->Move(list->Item(1), 0));
  list->Chain()->Finish();  // the order goes once the rows are in place
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/updateIndex") == 1; }));

  DestroyWindow();
  gate.Unhold("/api/archive/updateIndex");
  gate.Release("/api/archive/updateIndex", 0, FakeReplyGate::Outcome::kAnswer);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"p2", "p1"}));
  Restart();
  WaitUntilTheCopySettles(copy);

  EXPECT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"p2", "p1", "p3"}));
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
}

// A part deleted on the submitted page for an archive whose local copy
// waits to add a new file: the client ends, or the member logs out, before
// the site's answer to the deletion, which the site took. Once the member
// is back the copy no longer holds the part: its order, sent once its file
// is in, names what the site's archive holds, and the copy leaves.
TEST_F(MainWindowSiteArchiveTest, APageDeletionUnansweredAtTheEndIsTheLocalCopys) {
  for (const bool restart : {true, false}) {
    SCOPED_TRACE(restart ? "restart" : "logout");
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = MembersSiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
    qint64 copy = -1;
    CopyOfTwoParts(aid, &copy);
    StorePart(copy, "p3", 3, true);  // what made the copy
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 2);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    const std::string path = "/api/archive/video/del";
    gate.Hold(path);
    DeleteRowThere(list, 1);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));

    if (restart) {
      DestroyWindow();
    } else {
      Window()->sltLogout();
    }
    gate.Unhold(path);
    gate.Release(path, 0,
                 restart ? FakeReplyGate::Outcome::kLoseAnswer : FakeReplyGate::Outcome::kAnswer);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"p1"}));
    if (restart) {
      Restart();
    } else {
      LogIn();
    }
    WaitUntilTheCopySettles(copy);

    EXPECT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"p1", "p3"}));
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

// A client killed while a part of a local copy was being given another
// file noted the part's site file as the one to take away, but the row
// never came to name the new file. After the restart the part keeps its
// file, on the site too, and the copy's order goes with it.
TEST_F(MainWindowSiteArchiveTest, AFileNotedForReplacingThatThePartStillHasStays) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = MembersSiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
  qint64 copy = -1;
  const videoInfo p1 = CopyOfTwoParts(aid, &copy);
  StorePart(copy, "p3", 3, true);  // what made the copy
  ASSERT_TRUE(ArchiveStore::GetInstance()->SetReplacedFiles(p1.upload.id, {"p1"}));
  Restart();
  WaitUntilTheCopySettles(copy);

  EXPECT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"p1", "p2", "p3"}));
  EXPECT_EQ(Count("/api/archive/video/del"), 0);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
}

// A local copy's part was given a file whose add reached the site without
// an answer; the user gives the part yet another file. The site's archive
// ends with that last file alone in the part's place: neither the site's
// old file nor the one given first stays beside it.
TEST_F(MainWindowSiteArchiveTest, AFileGivenAfterAnUnansweredAddTakesBothEarlierFilesAway) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = SiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
  qint64 copy = -1;
  const videoInfo p1 = CopyOfTwoParts(aid, &copy);
  Restore();
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/api/archive/video/add");
  Window()->sltChangeVideo(MakeVideo(QStringLiteral("first take.mp4"), 2000), p1.upload.id);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/video/add") == 1; }));
  gate.Unhold("/api/archive/video/add");
  gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kLoseAnswer);
  ASSERT_TRUE(WaitForTasks());
  CloseDialogs();
  ASSERT_EQ(PartsOnSite(aid).size(), 3u);

  Window()->sltChangeVideo(MakeVideo(QStringLiteral("better take.mp4"), 3000), p1.upload.id);
  WaitUntilTheCopySettles(copy);

  EXPECT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"better take", "p2"}));
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
}

// The site took an edit of the archive the submitted page shows, and its
// answer was lost on the way: the user is told the edit failed, and the
// details are asked for again, so that they show the title the site holds
// now rather than the one from before the edit.
TEST_F(MainWindowSiteArchiveTest, AnEditWhoseAnswerWasLostHasTheDetailsAskedForAgain) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = SiteArchive();
  UiUploadedVideoInfoWidget* details = window->UploadedPanel()->Details();
  PresentationInfo tile;
  tile.aid = aid;
  details->LoadArchive(tile);
  ASSERT_TRUE(testutil::WaitUntil([&] { return details->ArchiveInfo().title == "on the site"; }));
  SiteEditHeld(aid, "edited");
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Release("/api/archive/edit", 0, FakeReplyGate::Outcome::kLoseAnswer);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, "edited");
  EXPECT_FALSE(ConfirmTexts().isEmpty());
  EXPECT_TRUE(testutil::WaitUntil([&] { return details->ArchiveInfo().title == "edited"; }));
}

// The user deleted the local archive whose commit went unanswered; while
// its withdrawal still looks for what that commit put on the site, they
// give the site's archive a file on the submitted page (a local copy of it
// takes the file, still to upload). The withdrawal then finds that archive:
// it leaves it on the site and says so, and the file the user gave it goes
// there, rather than the archive going with the file still on its way.
TEST_F(MainWindowSiteArchiveTest, AFileGivenWhileAWithdrawalLooksKeepsTheSitesArchive) {
  qint64 archive = -1;
  qint64 aid = -1;
  ASSERT_NO_FATAL_FAILURE(ArchiveWithItsAddLost(&archive, &aid));
  ASSERT_TRUE(ArchiveStore::GetInstance()->GetUgcInfo(archive).commit_outcome_unknown);
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/api/search/adminSubVideo");
  Window()->sltDelArchive(archive, 0);
  ASSERT_TRUE(testutil::WaitUntil(
      [&] { return gate.Waiting("/api/search/adminSubVideo") == 1; }));

  ShowDetails(aid);
  gate.Hold("/get_vupload_url");  // the file is still to go up when the look-up ends
  Window()->sltAddPartFromUploaded(aid, MakeVideo(QStringLiteral("given.mp4"), 700));
  QCoreApplication::processEvents();
  ASSERT_EQ(ArchiveStore::GetInstance()->GetAllUgcInfo().size(), 1u);
  ASSERT_EQ(ArchiveStore::GetInstance()->GetAllUgcInfo().begin()->second.aid, aid);

  gate.Open("/api/search/adminSubVideo");
  ASSERT_TRUE(
      testutil::WaitUntil([&] { return ArchiveStore::GetInstance()->Withdrawals().empty(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(Count("/api/archive/del"), 0);
  ASSERT_TRUE(FakeArchiveState::Of(*site_).Find(aid).has_value());
  EXPECT_EQ(ConfirmTexts(),
            QStringList{"the archive could not be deleted on the site, pls delete it among the "
                        "submitted ones"});
  CloseDialogs();

  // The file goes into the site's archive, and the copy leaves.
  gate.Open("/get_vupload_url");
  ASSERT_TRUE(testutil::WaitUntil(
      [&] { return ArchiveStore::GetInstance()->GetAllUgcInfo().empty() || !ConfirmTexts().isEmpty(); }));
  ASSERT_TRUE(WaitForTasks());
  EXPECT_TRUE(ConfirmTexts().isEmpty());
  EXPECT_EQ(PartsOnSite(aid).size(), 2u);
}

// The same withdrawal has found the site's archive and holds it while its
// deletion goes; the user had opened the file dialog on the submitted page
// before (when nothing held the archive) and chooses a file only now, to
// add it to the archive or to give it to one of its parts. The window
// refuses it (and says so): no local copy uploads a file for an archive
// that is on its way out.
TEST_F(MainWindowSiteArchiveTest, AFileChosenAfterAWithdrawalFoundTheSitesArchiveIsRefused) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "a part's file" : "a new file");
    qint64 archive = -1;
    qint64 aid = -1;
    ASSERT_NO_FATAL_FAILURE(ArchiveWithItsAddLost(&archive, &aid));
    UiUploadedVideoInfoWidget* details = ShowDetails(aid);
    const videoInfo shown_part = details->PartList()->Item(0)->Part();
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/del");
    Window()->sltDelArchive(archive, 0);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/del") == 1; }));

    const QString path = MakeVideo(QStringLiteral("chosen late.mp4"), 700);
    if (replace)
      Window()->sltChangeVideoFromUploaded(path, shown_part);
    else
      Window()->sltAddPartFromUploaded(aid, path);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ToastShown("archive is on its way, pls wait"));
    EXPECT_TRUE(ArchiveStore::GetInstance()->GetAllUgcInfo().empty());
    gate.Open("/api/archive/del");
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_TRUE(FakeArchiveState::Of(*site_).All().empty());
    EXPECT_TRUE(ArchiveStore::GetInstance()->GetAllUgcInfo().empty());
    EXPECT_EQ(Count("/get_vupload_url"), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty());
    TearDown();
    SetUp();
  }
}

// A file given on the submitted page makes the site archive's local copy,
// which has the file from its first write to disk: a client killed in
// between comes back without a copy (the file was not given yet) or with
// the file in it, never with a copy of the site's parts alone, which
// nothing would send nor take off the uploading page.
TEST_F(MainWindowSiteArchiveTest, ACopyMadeForAGivenFileHoldsItFromItsFirstWrite) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = MembersSiteArchive({{"p1", "p1", "", 1, 1}});
  ShowDetails(aid);
  const std::string database = (home_->DataDir() + "/10001/ugc_info.db").toStdString();
  {
    // The client is killed as the given file's part row is written.
    SQLite::Database db(database, SQLite::OPEN_READWRITE);
    db.exec("CREATE TRIGGER test_killed BEFORE INSERT ON archive_video WHEN NEW.filepath LIKE "
            "'%given.mp4' BEGIN SELECT RAISE(ABORT, 'killed'); END");
  }
  Window()->sltAddPartFromUploaded(aid, MakeVideo(QStringLiteral("given.mp4"), 700));
  {
    SQLite::Database db(database, SQLite::OPEN_READWRITE);
    db.exec("DROP TRIGGER test_killed");
  }
  Restart();
  ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));

  ArchiveStore* store = ArchiveStore::GetInstance();
  for (const auto& entry : store->GetAllUgcInfo()) {
    ASSERT_EQ(entry.second.aid, aid);
    bool given = false;
    for (const videoInfo& part : store->GetVideosOfUgc(entry.first))
      given = given || QString::fromStdWString(part.upload.filepath).endsWith("given.mp4");
    EXPECT_TRUE(given) << "a copy of the site's parts alone";
  }
}

}  // namespace

// The site added the archive and refused its submission; the submitted
// page shows that archive's details. The user retitles the local archive
// and submits it: the commit brings the site's archive to the new title,
// and the details shown say so.
TEST_F(MainWindowSiteArchiveTest, TheDetailsOfAKeptAidsArchiveShowWhatItsCommitSent) {
  const qint64 archive = ReadyArchive();
  const qint64 aid = AddedNotSubmitted(archive);
  // Opened as the page opens it, from its tile.
  UiUploadedVideoInfoWidget* details = Window()->UploadedPanel()->Details();
  PresentationInfo tile;
  tile.aid = aid;
  details->LoadArchive(tile);
  ASSERT_TRUE(testutil::WaitUntil([&] { return !details->ArchiveInfo().title.empty(); }));
  ASSERT_NE(details->ArchiveInfo().title, "retitled");
  ArchiveStore::GetInstance()->ModifyUgcInfo(archive, [](ugcInfo& a) { a.title = "retitled"; });
  Window()->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(FakeArchiveState::Of(*site_).Find(aid)->title, "retitled");
  EXPECT_TRUE(testutil::WaitUntil([&] { return details->ArchiveInfo().title == "retitled"; }));
}

// A part of a submitted archive is deleted on the submitted page while its
// local copy's new file is still going up; the site holds its answer. The
// file finishes and is added meanwhile: the copy's part order waits for the
// deletion's answer instead of going out with a part the site's archive
// still holds. Whether the site takes the deletion or refuses it (the part
// back in the copy), the order then goes, the copy leaves the uploading
// page and no failure is shown.
TEST_F(MainWindowSiteArchiveTest, ACopysOrderWaitsForAPageDeletionOnItsWay) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the deletion refused" : "the deletion taken");
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = MembersSiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
    qint64 copy = -1;
    CopyOfTwoParts(aid, &copy);
    const videoInfo p3 = StorePart(copy, "p3", 3, false, true);
    Restore();
    ASSERT_TRUE(WaitForTasks());
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 2);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    const std::string path = "/api/archive/video/del";
    gate.Hold(path);
    DeleteRowThere(list, 0);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));

    Window()->sltStartItem(p3.upload.id);
    ASSERT_TRUE(testutil::WaitUntil([&] { return SiteParts(aid, "p3") == 1; }));
    ASSERT_TRUE(testutil::WaitUntil([] { return Task::LiveTaskCount() <= 2; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(testutil::WaitUntil([] { return Task::LiveTaskCount() <= 2; }));
    QCoreApplication::processEvents();

    gate.Unhold(path);
    gate.Release(path, 0,
                 refused ? FakeReplyGate::Outcome::kRefuse : FakeReplyGate::Outcome::kAnswer);
    testutil::WaitUntil([&] { return ArchiveStore::GetInstance()->GetUgcInfo(copy).id == -1; },
                        std::chrono::seconds(5));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();

    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(copy).id, -1);
    // Nothing but the page's own word on a refused deletion.
    QStringList told = ConfirmTexts();
    told.removeAll(QStringLiteral("delete failed"));
    EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();
    EXPECT_EQ(PartsOnSite(aid), refused ? (Parts{{"p1", "p1"}, {"p2", "p2"}, {"p3", "p3"}})
                                        : (Parts{{"p2", "p2"}, {"p3", "p3"}}));
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

// A part of a submitted archive deleted on the submitted page leaves the
// archive's local copy as the deletion goes; the deletion's answer is lost
// (the connection breaks before the site acts, or after). The site may
// still hold the file the copy no longer names: the deletion goes on, and
// the copy's part order, once its new file is in, follows it. The order
// is not refused for a file the user deleted, and the copy leaves the
// uploading page.
TEST_F(MainWindowSiteArchiveTest, APageDeletionWhoseAnswerIsLostGoesOnBeforeTheCopysOrder) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  using Outcome = FakeReplyGate::Outcome;
  for (const Outcome lost : {Outcome::kDrop, Outcome::kLoseAnswer}) {
    SCOPED_TRACE(lost == Outcome::kDrop ? "never acted on" : "acted on");
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = MembersSiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
    qint64 copy = -1;
    CopyOfTwoParts(aid, &copy);
    const videoInfo p3 = StorePart(copy, "p3", 3, false, true);
    Restore();
    ASSERT_TRUE(WaitForTasks());
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 2);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    const std::string path = "/api/archive/video/del";
    gate.Hold(path);
    DeleteRowThere(list, 0);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));
    gate.Unhold(path);
    ASSERT_TRUE(gate.Release(path, 0, lost));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    CloseDialogs();

    Window()->sltStartItem(p3.upload.id);
    testutil::WaitUntil([&] { return ArchiveStore::GetInstance()->GetUgcInfo(copy).id == -1; },
                        std::chrono::seconds(5));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();

    EXPECT_EQ(PartsOnSite(aid), (Parts{{"p2", "p2"}, {"p3", "p3"}}));
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(copy).id, -1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}

// The site added the local archive with three parts and refused its
// submission. On the submitted page the user deletes its first part; the
// site refuses. The part comes back in its place, the others after it as
// before, on the uploading page and in the record: the next commit keeps
// the member's order on the site.
TEST_F(MainWindowSiteArchiveTest, APartBackAfterARefusedPageDeletionKeepsThePartOrder) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  const qint64 record = ReadyArchive();
  StorePart(record, "clip2", 2, true);
  StorePart(record, "clip3", 3, true);
  Restore();
  const qint64 aid = AddedNotSubmitted(record);
  ASSERT_EQ(PartsOnSite(aid), (Parts{{"clip", "clip"}, {"clip2", "clip2"}, {"clip3", "clip3"}}));
  UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
  ASSERT_EQ(list->GetItemCount(), 3);
  FakeArchiveState::Of(*site_).InjectReply("/api/archive/video/del",
                                           R"({"code":21020,"message":"no"})");
  DeleteRowThere(list, 0);
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();

  std::vector<std::string> files;
  for (const videoInfo& part : ArchiveStore::GetInstance()->GetVideosOfUgc(record))
    files.push_back(part.upload.filename + " P" + std::to_string(part.index_order));
  EXPECT_EQ(files, (std::vector<std::string>{"clip P1", "clip2 P2", "clip3 P3"}));
  std::vector<std::string> shown;
  for (UiUploadingVideoWidget* row : Window()->UploadingPanel()->Body()->Rows())
    for (UiUploadVideoItem* item : row->FileList()->Items())
      if (row->GetArchiveId() == record) shown.push_back(ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId()).upload.filename +
            " " + item->IndexLabel()->text().toStdString());
  EXPECT_EQ(shown, (std::vector<std::string>{"clip P1", "clip2 P2", "clip3 P3"}));

  CloseDialogs();
  Window()->sltSubmit(record);
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(record).id, -1);
  EXPECT_EQ(PartsOnSite(aid), (Parts{{"clip", "clip"}, {"clip2", "clip2"}, {"clip3", "clip3"}}));
}

// A local copy whose stored part numbers have a gap (1, 3, 4: its part 2
// taken out, the others never numbered anew on disk) waits for its paused
// file p4. The user gives the archive a file on the submitted page (it goes
// into the copy) and drags it above p4 on the uploading page: once both
// are up, the copy's part order puts the parts on the site as the rows
// show them.
TEST_F(MainWindowSiteArchiveTest, AFileGivenToACopyWithAGapInItsNumbersKeepsThePlaceShown) {
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = MembersSiteArchive({{"p1", "p1", "", 1, 1}, {"p3", "p3", "", 2, 2}});
  const qint64 copy = StoreArchive(true, aid);
  StorePart(copy, "p1", 1, true, false, true, 1000, 1000, false);
  StorePart(copy, "p3", 3, true, false, true, 1000, 1000, false);
  const videoInfo p4 = StorePart(copy, "p4", 4, false, true);
  Restore();
  ASSERT_TRUE(WaitForTasks());

  Window()->sltAddPartFromUploaded(aid, MakeVideo(QStringLiteral("given.mp4"), 700));
  UiUploadingVideoWidget* row = RowOf(copy);
  ASSERT_NE(row, nullptr);
  UiUploadVideoScrollWidget* list = row->FileList();
  ASSERT_EQ(list->GetItemCount(), 4);
  // Dropped on the upper half of p4's row, as the drag does.
  ASSERT_TRUE(list->Chain()->Move(list->Chain()->At(3), 2));
  list->Chain()->Finish();
  Window()->sltStartItem(p4.upload.id);
  testutil::WaitUntil([&] { return ArchiveStore::GetInstance()->GetUgcInfo(copy).id == -1; },
                      std::chrono::seconds(10));
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();

  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(copy).id, -1);
  EXPECT_EQ(TitlesOnSite(aid), (std::vector<std::string>{"p1", "p3", "given", "p4"}));
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
}

// A local copy's new file the site holds, though the copy does not know it:
// the answer of its add was lost and the look-up that followed failed, so
// its row offers a retry. The user deletes that file on the submitted page
// and the site takes it out: the copy, left with the site's own parts, has
// all it holds on the site. Its part order goes and it leaves the
// uploading page, as after the file's deletion on the uploading page.
TEST_F(MainWindowSiteArchiveTest, ACopyWhoseNewFileIsDeletedOnTheSubmittedPageLeaves) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  const qint64 aid =
      MembersSiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}, {"p3", "p3", "", 3, 3}});
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  qint64 copy = -1;
  CopyOfTwoParts(aid, &copy);
  const videoInfo p3 = StorePart(copy, "p3", 3, true);
  ArchiveStore* store = ArchiveStore::GetInstance();
  ASSERT_TRUE(store->SetAddOutcome(p3.upload.id, true));
  FakeArchiveState::Of(*site_).InjectReply("/api/archive/view", R"({"code":-500,"message":"busy"})");
  Restore();
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();
  ASSERT_FALSE(store->GetVideoInfo(p3.upload.id).IsOnSite());
  CloseDialogs();

  UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
  ASSERT_EQ(list->GetItemCount(), 3);
  ASSERT_EQ(list->Item(2)->Part().upload.filename, "p3");
  DeleteRowThere(list, 2);
  testutil::WaitUntil([&] { return store->GetUgcInfo(copy).id == -1; }, std::chrono::seconds(5));
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();

  EXPECT_EQ(PartsOnSite(aid), (Parts{{"p1", "p1"}, {"p2", "p2"}}));
  EXPECT_EQ(store->GetUgcInfo(copy).id, -1);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
}

// On the submitted page the user deletes a part of an archive without a
// local copy; the site holds its answer. Meanwhile the user gives that
// archive a file, as a new part or for its other part: the deleted part,
// still listed until the answer, is no part of a local copy made for the
// file (the file is refused while the deletion is on its way). What is
// given once the deletion is answered goes in; the copy's order names what
// the site's archive holds, and the copy leaves the uploading page.
TEST_F(MainWindowSiteArchiveTest, AFileGivenWhileAPageDeletionIsOnItsWayMakesNoStaleCopy) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "given for the other part" : "given as a new part");
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = MembersSiteArchive({{"p1", "p1", "", 1, 1}, {"p2", "p2", "", 2, 2}});
    UiUploadedVideoScrollWidget* list = ShowDetails(aid)->PartList();
    ASSERT_EQ(list->GetItemCount(), 2);
    const videoInfo other = list->Item(1)->Part();
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    const std::string path = "/api/archive/video/del";
    gate.Hold(path);
    DeleteRowThere(list, 0);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(path) == 1; }));
    const QString given = MakeVideo(QStringLiteral("given.mp4"), 700);
    const auto give = [&] {
      if (replace)
        Window()->sltChangeVideoFromUploaded(given, other);
      else
        Window()->sltAddPartFromUploaded(aid, given);
    };
    give();
    gate.Open(path);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    if (Window()->UploadingPanel()->GetArchiveCount() == 0 && ConfirmTexts().isEmpty() &&
        PartsOnSite(aid) == (Parts{{"p2", "p2"}})) {
      // Refused while the deletion was on its way: given again now.
      ShowDetails(aid);
      give();
    }
    testutil::WaitUntil([&] { return Window()->UploadingPanel()->GetArchiveCount() == 0; },
                        std::chrono::seconds(10));
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();

    std::vector<std::string> titles = TitlesOnSite(aid);
    EXPECT_EQ(titles, replace ? (std::vector<std::string>{"given"})
                              : (std::vector<std::string>{"p2", "given"}));
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join("|").toStdString();
    TearDown();
    SetUp();
  }
}
