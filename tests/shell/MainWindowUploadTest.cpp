// The main window's files, archives and uploads: the file checks, a new
// archive from a file, restoring stored uploads, what a finished file sets
// off, and resuming after a logout and a login.
#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QtEndian>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "MainWindowUploadEnv.h"
#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeUploads.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditDetailInfo.h"
#include "foundation/CurrentLogin.h"
#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "widgets/UiExtendLineEdit.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "platform/Singleton.h"
#include "lists/UiUploadedPanel.h"
#include "lists/PartRowChain.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "lists/UiUploadVideoItem.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"
#include "server/endpoints/MonitorArchiveStateTask.h"
#include "server/tasks/Task.h"
#include "server/tasks/TaskMessages.h"
#include "server/upload/VideoUploadManager.h"
#include "widgets/FileChooser.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiTransparentInformDialog.h"
#include "editor/UiEditArchive.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadingVideoWidget.h"
#include <QPushButton>
#include <QLabel>
#include <functional>
#include "shell/UiLoginDialog.h"
#include "shell/UiMainWindow.h"
#include "shell/UiSystemTray.h"

namespace {

class MainWindowUploadTest : public MainWindowUploadEnv {
 protected:
  // The site's archive shown on the submitted page gets a second part
  // ("second_file"), which the user moves first: the rows still slide.
  UiUploadedVideoScrollWidget* SlideASecondPartFirst(UiMainWindow* window) {
    ShowSiteArchive(window);
    videoInfo second;
    second.eptitle = "P2 on the site";
    second.index_order = 2;
    second.state = "video_server";
    second.upload.filename = "second_file";
    UiUploadedVideoScrollWidget* list = window->UploadedPanel()->Details()->PartList();
    list->AddVideoItem(second);
    EXPECT_TRUE(list->Chain()->Move(list->Chain()->At(1), 0));
    EXPECT_TRUE(list->Chain()->Reordering());
    return list;
  }
  // A local copy of the site's archive `aid` (whose part is "p1") with a
  // new uploaded file "a", on the uploading page; the new part's id.
  qint64 CopyWithANewFile(qint64 aid) {
    const qint64 archive = StoreArchive(true, aid);
    StorePart(archive, "p1", 1, true, false, true, 1000, 0, /*local=*/false);
    const qint64 part = StorePart(archive, "a", 2, true).upload.id;
    Restore();
    return part;
  }
};

TEST_F(MainWindowUploadTest, FileChecks) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  CloseDialogs();
  const QString same = MakeVideo("same.mp4", 300);
  window->sltCreateNewArchive(same);
  const qint64 archive_id = ArchiveStore::GetInstance()->GetAllUgcInfo().begin()->first;
  home_->Home();
  struct Case {
    QString path;
    qint64 archive;
    bool accepted;
    const char* says;  // nullptr: nothing shown
  } const cases[] = {
      {QString(), -1, false, nullptr},
      {MakeVideo("A.MP4", 10), -1, true, nullptr},
      {MakeVideo("b.flv", 10), -1, true, nullptr},
      {MakeVideo("a.mkv", 10), -1, false, "pls upload flv or mp4 video"},
      {MakeVideo("mp4", 10), -1, false, "pls upload flv or mp4 video"},
      {MakeVideo("limit.mp4", 2147483648LL), -1, true, nullptr},
      {MakeVideo("over.mp4", 2147483649LL), -1, false, "pls do not upload video over 2G"},
      {home_->Home() + "/missing.mp4", -1, false, "the video file does not exist"},
      {same, archive_id, false, "pls do not upload same video"},
      {same, -1, true, nullptr},  // another archive
      {MakeVideo("other/same.mp4", 300), archive_id, false, "pls do not upload same video"},
      {MakeVideo("same.flv", 301), archive_id, true, nullptr},  // same title, other size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(window->CheckVideoFile(c.path, c.archive), c.accepted);
    EXPECT_EQ(ConfirmTexts(), c.says ? QStringList{QString::fromUtf8(c.says)} : QStringList());
    CloseDialogs();
  }
}

TEST_F(MainWindowUploadTest, NewArchiveIsStoredListedAndUploaded) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  int initial_percent = -1;
  QObject::connect(window, &UiMainWindow::sigInitStat,
                   [&](qint64, int percent) { initial_percent = percent; });
  window->sltCreateNewArchive(MakeVideo("holiday trip.mp4", 3 * 1048576 + 17));

  ArchiveStore* store = ArchiveStore::GetInstance();
  ASSERT_EQ(store->GetAllUgcInfo().size(), 1u);
  const ugcInfo archive = store->GetAllUgcInfo().begin()->second;
  EXPECT_EQ(archive.title, "holiday trip");
  EXPECT_EQ(archive.state, kLocalArchiveState);
  const std::vector<videoInfo> parts = store->GetVideosOfUgc(archive.id);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].index_order, 1);
  EXPECT_EQ(parts[0].eptitle, "holiday trip");
  EXPECT_EQ(parts[0].upload.filesize, 3 * 1048576 + 17);
  EXPECT_EQ(DatabaseCount("archive"), 1);
  EXPECT_EQ(DatabaseCount("archive_video"), 1);
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->UploadingPanel()));
  EXPECT_EQ(initial_percent, 0);

  // The address is asked for, and the file goes up in blocks.
  ASSERT_TRUE(testutil::WaitUntil([&] { return FakeUploads::Of(*site_).CompleteFiles() == 1; }));
  EXPECT_EQ(Count("/get_vupload_url"), 1);
  ASSERT_TRUE(testutil::WaitUntil(
      [&] { return store->GetVideoInfo(parts[0].upload.id).upload.finished; }));
  EXPECT_EQ(Count("/api/archive/add"), 0);  // not filled in: nothing committed
}

// Whether the newest stored part's upload address was on its way when the
// uploading page got its first new widget.
class FirstRowWatch : public QObject {
 public:
  FirstRowWatch(UiMainWindow* window, QWidget* page) : window_(window), page_(page) {
    qApp->installEventFilter(this);
  }
  ~FirstRowWatch() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!seen && event->type() == QEvent::ChildAdded && receiver->isWidgetType() &&
        (receiver == page_ || page_->isAncestorOf(static_cast<QWidget*>(receiver)))) {
      seen = true;
      const auto parts = ArchiveStore::GetInstance()->GetAllVideoInfo();
      asked = !parts.empty() && window_->IsAddressInFlight(parts.rbegin()->first);
    }
    return false;
  }
  bool seen = false;
  bool asked = false;

 private:
  UiMainWindow* window_;
  QWidget* page_;
};

// A file added to a new archive or to a stored one: its upload address is
// asked for before its row is built (the answer then need not wait for the
// row and the page's repaint), and the file goes up.
TEST_F(MainWindowUploadTest, AddressIsAskedForBeforeTheRowIsBuilt) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  window->sltCreateNewArchive(MakeVideo("first.mp4", 1000));
  ASSERT_TRUE(testutil::WaitUntil([&] { return FakeUploads::Of(*site_).CompleteFiles() == 1; }));
  const qint64 archive = ArchiveStore::GetInstance()->GetAllUgcInfo().begin()->second.id;

  const std::vector<std::pair<const char*, std::function<void()>>> adds = {
      {"new archive", [&] { window->sltCreateNewArchive(MakeVideo("second.mp4", 2000)); }},
      {"stored archive", [&] { window->sltAddPartToArchive(archive, MakeVideo("third.mp4", 3000)); }},
  };
  int files = 1;
  for (const auto& add : adds) {
    ASSERT_TRUE(WaitForTasks());
    // The answer is held, so the request stays on its way until opened.
    FakeReplyGate::Of(*site_).Hold("/get_vupload_url");
    {
      FirstRowWatch watch(window, window->UploadingPanel());
      add.second();
      EXPECT_TRUE(watch.seen) << add.first;
      EXPECT_TRUE(watch.asked) << add.first;
    }
    FakeReplyGate::Of(*site_).Open("/get_vupload_url");
    ++files;
    ASSERT_TRUE(testutil::WaitUntil([&] { return FakeUploads::Of(*site_).CompleteFiles() == files; }))
        << add.first;
  }
  EXPECT_EQ(Count("/get_vupload_url"), 3);
}

TEST_F(MainWindowUploadTest, EmptyPathsStoreNothing) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  window->sltSelectFile();  // the file dialog is cancelled
  EXPECT_TRUE(ArchiveStore::GetInstance()->GetAllUgcInfo().empty());
  window->sltCreateNewArchive(MakeVideo("kept.mp4", 100));
  const videoInfo part = ArchiveStore::GetInstance()->GetAllVideoInfo().begin()->second;
  window->sltAddPartToArchive(part.tree_id, QString());
  window->sltChangeVideo(QString(), part.upload.id);
  window->sltAddPartFromUploaded(77, QString());
  EXPECT_EQ(ArchiveStore::GetInstance()->GetAllVideoInfo().size(), 1u);
  EXPECT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(part.upload.id).eptitle, "kept");
  EXPECT_TRUE(ConfirmTexts().isEmpty());
}

TEST_F(MainWindowUploadTest, PercentOfAnEmptyFile) {
  struct Case {
    qint64 size, offset;
    bool finished;
    int percent;
  } const cases[] = {{0, 0, false, 0}, {0, 0, true, 100}, {200, 50, false, 25},
                     {3, 2, false, 66}, {100, 150, false, 100}};
  for (const Case& c : cases) {
    uploadInfo upload;
    upload.filesize = c.size;
    upload.offset = c.offset;
    upload.finished = c.finished;
    EXPECT_EQ(UiMainWindow::UploadPercent(upload), c.percent) << c.size << " " << c.offset;
  }
}

TEST_F(MainWindowUploadTest, AddressForADeletedPartStartsNothing) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  TaskResult late;
  late.id = 4711;  // no such part
  late.upload_url = FakeUploads::UrlFor(*site_, "late");
  late.file_name = "late";
  LRESULT answer = 0;
  window->HandleWindowMessage(WM_TASK_GET_VIDEO_UPLOAD_INFO, reinterpret_cast<WPARAM>(&late), 0,
                              &answer);
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_TRUE(FakeUploads::Of(*site_).Attempts().empty());
  EXPECT_TRUE(ArchiveStore::GetInstance()->GetAllVideoInfo().empty());
}

TEST_F(MainWindowUploadTest, AddressAfterALogoutStartsNothing) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 archive = StoreArchive(false);
  const qint64 part = StorePart(archive, "waiting", 1, false, false, false).upload.id;
  const int member = CurrentLogin::Member();
  window->sltLogout();
  TaskResult late;
  late.id = part;
  late.upload_url = FakeUploads::UrlFor(*site_, "waiting");
  late.file_name = "waiting";
  SendAsTaskOf(member, WM_TASK_GET_VIDEO_UPLOAD_INFO, reinterpret_cast<WPARAM>(&late));
  EXPECT_TRUE(ArchiveStore::GetInstance()->GetVideoInfo(part).upload.upload_url.empty());
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_TRUE(FakeUploads::Of(*site_).Attempts().empty());
}

// A commit answered after its user logged out and another logged in: local
// ids start at 1 in every user's database, so the answer's id names one of
// the new user's archives, which stays.
TEST_F(MainWindowUploadTest, CommitAnsweredAfterAnotherLoginLeavesThatUsersArchive) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 archive = StoreArchive(true);
  StorePart(archive, "done", 1, true);
  // The commit is held at the site until the other user is in.
  SubmitHeld(archive, "/api/archive/add");
  window->sltLogout();

  OpenOtherUsersDatabase();
  const qint64 other = StoreArchive(false);
  ASSERT_EQ(other, archive);
  window->ReloadUploads();

  FakeReplyGate::Of(*site_).Open("/api/archive/add");
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(Count("/api/archive/submit"), 1);  // committed at the site
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(other).title, "stored archive");
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
}

// Likewise an upload address asked for one user's part and answered after
// another user logged in: the part with that id is the new user's.
TEST_F(MainWindowUploadTest, AddressAnsweredAfterAnotherLoginLeavesThatUsersPart) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 archive = StoreArchive(false);
  const qint64 part = StorePart(archive, "first", 1, false, false, false).upload.id;
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/get_vupload_url");
  window->sltStartItem(part);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/get_vupload_url") == 1; }));
  window->sltLogout();

  OpenOtherUsersDatabase();
  ASSERT_EQ(StoreArchive(false), archive);
  ASSERT_EQ(StorePart(archive, "second", 1, false, true).upload.id, part);  // paused
  window->ReloadUploads();

  gate.Open("/get_vupload_url");
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(part).upload.filename, "second");
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_TRUE(FakeUploads::Of(*site_).Attempts().empty());
}

TEST_F(MainWindowUploadTest, ReloadTable) {
  OpenDatabase();
  const qint64 archive = StoreArchive(false);
  const qint64 running = StorePart(archive, "running", 1, false, false, true, 2000, 500).upload.id;
  const qint64 paused = StorePart(archive, "paused", 2, false, true, true, 2000, 1000).upload.id;
  const qint64 done = StorePart(archive, "done", 3, true, false).upload.id;
  const qint64 done_paused = StorePart(archive, "donepaused", 4, true, true).upload.id;
  const qint64 no_address = StorePart(archive, "noaddress", 5, false, false, false).upload.id;
  const qint64 server_part = StorePart(archive, "server", 6, false, false, true, 1000, 0, false).upload.id;

  UiMainWindow* window = Window();
  std::map<qint64, std::string> seen;
  QObject::connect(window, &UiMainWindow::sigInitStat, [&](qint64 id, int percent) {
    seen[id] += "init " + std::to_string(percent) + ";";
  });
  QObject::connect(window, &UiMainWindow::sigUpdatePartInfo,
                   [&](qint64 id, int percent, QString, bool failed, QString) {
                     seen[id] += "shown " + std::to_string(percent) + (failed ? " failed;" : ";");
                   });
  window->ReloadUploads();
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
  EXPECT_EQ(seen[running], "init 25;");
  EXPECT_EQ(seen[paused], "shown 50;");
  EXPECT_EQ(seen[done], "init 100;");
  EXPECT_EQ(seen[done_paused], "");
  EXPECT_EQ(seen[no_address], "init 0;");
  EXPECT_EQ(seen[server_part], "");

  // The running part goes on from its offset (the site then tells where it
  // really is); the part without address asks for one and then uploads; the
  // paused part waits.
  ASSERT_TRUE(testutil::WaitUntil([&] { return FakeUploads::Of(*site_).CompleteFiles() == 2; }));
  EXPECT_EQ(Count("/get_vupload_url"), 1);
  bool first_of_running = true;
  for (const UploadAttempt& attempt : FakeUploads::Of(*site_).Attempts()) {
    EXPECT_NE(attempt.name, "paused");
    EXPECT_NE(attempt.name, "server");
    if (attempt.name == "running" && first_of_running) {
      EXPECT_EQ(attempt.start, 500);
      first_of_running = false;
    }
  }
}

// A long list is built a slice at a time after the first rows: in the order
// of the stored archives, each part set up as at once, and whatever needs
// the whole list (a new archive, start all, a logout) finds it whole or
// stops it.
class MainWindowRestoreTest : public MainWindowUploadTest {
 protected:
  static constexpr int kLater = 4;  // archives after the first rows

  // kRowsAtOnce + kLater archives of one finished part each; the last one's
  // part is still to upload.
  void StoreMany() {
    OpenDatabase();
    const int total = UiMainWindow::kRowsAtOnce + kLater;
    for (int i = 0; i < total; ++i) {
      const qint64 archive = StoreArchive(false);
      archive_ids_.push_back(archive);
      const bool last = i == total - 1;
      part_ids_.push_back(
          StorePart(archive, "part" + std::to_string(i), 1, !last, false, true, 3000).upload.id);
    }
  }

  std::vector<qint64> RowArchiveIds() {
    std::vector<qint64> ids;
    for (UiUploadingVideoWidget* row : Window()->UploadingPanel()->Body()->Rows())
      ids.push_back(row->GetArchiveId());
    return ids;
  }

  std::vector<qint64> archive_ids_;
  std::vector<qint64> part_ids_;
};

TEST_F(MainWindowRestoreTest, LaterRowsFollowInOrder) {
  StoreMany();
  UiMainWindow* window = Window();
  std::map<qint64, int> initialised;
  QObject::connect(window, &UiMainWindow::sigInitStat,
                   [&](qint64 id, int) { ++initialised[id]; });
  window->ReloadUploads();
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), UiMainWindow::kRowsAtOnce);
  EXPECT_EQ(window->RowsToRestore(), kLater);
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->UploadingPanel()));

  ASSERT_TRUE(testutil::WaitUntil([&] { return window->RowsToRestore() == 0; }));
  EXPECT_EQ(RowArchiveIds(), archive_ids_);
  for (qint64 id : part_ids_) EXPECT_EQ(initialised[id], 1) << id;
  // The last archive's part was started when its row came.
  ASSERT_TRUE(testutil::WaitUntil([&] { return FakeUploads::Of(*site_).CompleteFiles() == 1; }));
}

TEST_F(MainWindowRestoreTest, WholeListFirstForANewArchiveAndStartAll) {
  StoreMany();
  UiMainWindow* window = Window();
  window->ReloadUploads();
  ASSERT_EQ(window->RowsToRestore(), kLater);
  window->sltStartAll();
  EXPECT_EQ(window->RowsToRestore(), 0);
  EXPECT_EQ(RowArchiveIds(), archive_ids_);

  window->ReloadUploads();
  ASSERT_EQ(window->RowsToRestore(), kLater);
  window->sltCreateNewArchive(MakeVideo("new one.mp4", 100));
  std::vector<qint64> ids = RowArchiveIds();
  ASSERT_EQ(ids.size(), archive_ids_.size() + 1);
  EXPECT_EQ(std::vector<qint64>(ids.begin(), ids.end() - 1), archive_ids_);
  EXPECT_GT(ids.back(), archive_ids_.back());  // the new archive is last
  ASSERT_TRUE(WaitForTasks());
}

TEST_F(MainWindowRestoreTest, LogoutStopsTheRestore) {
  StoreMany();
  UiMainWindow* window = Window();
  window->ReloadUploads();
  ASSERT_EQ(window->RowsToRestore(), kLater);
  window->sltLogout();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(window->RowsToRestore(), 0);
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->EmptyPage()));
  ASSERT_TRUE(WaitForTasks());
  EXPECT_TRUE(FakeUploads::Of(*site_).Attempts().empty());  // nothing was started
}

TEST_F(MainWindowRestoreTest, RemovingTheFirstRowsKeepsTheUploadingPage) {
  StoreMany();
  UiMainWindow* window = Window();
  window->ReloadUploads();
  ASSERT_EQ(window->RowsToRestore(), kLater);
  for (int i = 0; i < UiMainWindow::kRowsAtOnce; ++i)
    window->UploadingPanel()->Body()->sltDelWidget(archive_ids_[i]);
  // The rows still to come count as left.
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->UploadingPanel()));
  ASSERT_TRUE(testutil::WaitUntil([&] { return window->RowsToRestore() == 0; }));
  EXPECT_EQ(RowArchiveIds(), std::vector<qint64>(archive_ids_.begin() + UiMainWindow::kRowsAtOnce,
                                                 archive_ids_.end()));
  ASSERT_TRUE(WaitForTasks());
}

TEST_F(MainWindowUploadTest, FinishTable) {
  struct Case {
    const char* name;
    bool complete;
    bool other_part_unfinished;
    int aid;
    bool remind;
    int commits;
    int part_adds;
    int cards;  // "upload success" cards per finished file
  } const cases[] = {
      {"new, complete, all finished", true, false, -1, false, 1, 0, 0},
      {"new, complete, another part running", true, true, -1, false, 0, 0, 0},
      {"new, not filled in", false, false, -1, true, 0, 0, 1},
      {"aid 0 counts as new", true, false, 0, false, 1, 0, 0},
      {"copy of a submitted archive", true, false, 555, true, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDatabase();
    ProfileViewData view = Profile::GetInstance()->GetViewData();
    view.remind_with_uploaded = c.remind;
    Profile::GetInstance()->SetViewData(view);
    const qint64 archive = StoreArchive(c.complete, c.aid);
    videoInfo part = StorePart(archive, "clip", 1, false);
    if (c.other_part_unfinished) StorePart(archive, "more", 2, false);
    UiMainWindow* window = Window();

    uploadInfo record = part.upload;
    record.offset = record.filesize;
    record.finished = true;
    // The engine's record, then its report.
    window->UploadManager()->ChangeUploadState(record.id, [&](uploadInfo& u) { u = record; });
    window->sltUpdateProgress(record, 100, QString(), false, QString());
    // Other commit paths while the commit is on its way send nothing more.
    window->sltUpdateProgress(record, 100, QString(), false, QString());
    window->sltSubmit(archive);
    if (c.aid <= 0) { EXPECT_EQ(window->IsCommitInFlight(archive), c.commits > 0); }
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(Count("/api/archive/add"), c.commits);
    EXPECT_EQ(Count("/api/archive/video/add") > 0 ? 1 : 0, c.part_adds);
    if (c.commits) {
      EXPECT_EQ(site_->LastRequestTo("/api/archive/add").Param("videos"),
                R"([{"description":"","eptitle":"clip","filename":"clip","index":1}])");
      EXPECT_FALSE(window->IsCommitInFlight(archive));
    }
    if (c.part_adds) {
      EXPECT_EQ(site_->LastRequestTo("/api/archive/video/add").Param("aid"), "555");
    }
    EXPECT_EQ(NoticeTexts().filter(QStringLiteral("upload success")).size(), c.cards * 2);
    TearDown();
    SetUp();
  }
}

// The site hands out an aid beyond the int range: the commit still counts,
// the archive leaves the uploading page and is watched under that aid, and a
// second submit of it sends nothing.
TEST_F(MainWindowUploadTest, CommitWithAWideAidLeavesTheUploadingPage) {
  constexpr qint64 kWideAid = qint64(1) << 40;
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  FakeArchiveState::Of(*site_).SetNextAid(kWideAid);
  const qint64 archive = StoreArchive(true);
  StorePart(archive, "clip", 1, true);
  window->ReloadUploads();
  ASSERT_TRUE(testutil::WaitUntil([&] { return window->RowsToRestore() == 0; }));
  ASSERT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);

  window->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(Count("/api/archive/add"), 1);
  EXPECT_EQ(site_->LastRequestTo("/api/archive/submit").Param("aid"), std::to_string(kWideAid));
  EXPECT_EQ(window->StateMonitor()->WatchedAids(), std::vector<qint64>{kWideAid});
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
  EXPECT_EQ(NoticeTexts().filter(QStringLiteral("commit success")).size(), 1);

  window->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/api/archive/add"), 1);
  window->StateMonitor()->Quit();
}

// Only the submit fails: the user is told the site's message, and the
// archive the site added is the one the next submit submits, also after
// the client was started again; no second archive is added.
TEST_F(MainWindowUploadTest, AFailedSubmitIsRetriedOnTheArchiveTheSiteAdded) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "after a restart" : "same session");
    const qint64 archive = ReadyArchive();
    FakeArchiveState::Of(*site_).InjectReply("/api/archive/submit",
                                             R"({"error":{"code":21050,"message":"稍后再试"}})");
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ConfirmTexts(), QStringList{QStringLiteral("稍后再试")});
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 1);
    EXPECT_EQ(OnSite(), std::vector<bool>{false});
    if (restart) Restart();

    SubmitAgainGoesOnWithTheOneOnTheSite(archive);
    EXPECT_EQ(Count("/api/archive/submit"), 2);
    TearDown();
    SetUp();
  }
}

// A commit whose answer never came: the transfer failed after the site had
// added the archive, or the client was left while the commit was on its
// way. The next submit finds the archive on the site and submits it.
TEST_F(MainWindowUploadTest, ACommitWhoseAnswerNeverCameIsFoundOnTheSite) {
  for (const bool left : {false, true}) {
    SCOPED_TRACE(left ? "client left" : "transfer failed");
    const qint64 archive = ReadyArchive();
    if (left) {
      SubmitHeld(archive, "/api/archive/add");
      DestroyWindow();
      FakeReplyGate::Of(*site_).Open("/api/archive/add");
      ASSERT_TRUE(WaitForTasks());
      Restart();
    } else {
      FakeArchiveState::Of(*site_).DropReply("/api/archive/add");
      Window()->sltSubmit(archive);
      ASSERT_TRUE(WaitForTasks());
      EXPECT_EQ(ConfirmTexts(), QStringList{QStringLiteral("上传失败")});
    }
    // (The commit left behind went on to its submit.)
    EXPECT_EQ(OnSite(), std::vector<bool>{left});

    SubmitAgainGoesOnWithTheOneOnTheSite(archive);
    EXPECT_EQ(Count("/api/search/adminSubVideo"), 1);
    TearDown();
    SetUp();
  }
}

// The site answers the add with success but names no archive the client
// can ask about (no aid, not a number, 0), though it added one. The user is
// not told of a commit that went through: nothing is submitted, the commit
// failed. Its outcome is unknown, so the next submit looks for the archive
// on the site first and submits that one: no second archive.
TEST_F(MainWindowUploadTest, AnAddAnsweredWithoutAUsableAidIsLookedForByTheNextSubmit) {
  for (const char* reply : {R"({"code":0,"data":{}})", R"({"code":0,"data":{"aid":"abc"}})",
                            R"({"code":0,"data":{"aid":"0"}})"}) {
    SCOPED_TRACE(reply);
    const qint64 archive = ReadyArchive();
    FakeArchiveState& site = FakeArchiveState::Of(*site_);
    // What the site did with the add it answered so.
    FakeArchiveState::Archive added;
    added.owner_key = "mid:" + std::to_string(FakeAccounts::kDemoMid);
    added.mid = FakeAccounts::kDemoMid;
    added.title = "stored archive";
    added.parts = {{"clip", "clip", "", 1, 1}};
    site.AddArchive(added);
    site.InjectReply("/api/archive/add", reply);
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ConfirmTexts(), QStringList{QStringLiteral("上传失败")});
    EXPECT_TRUE(NoticeTexts().filter(QStringLiteral("commit success")).isEmpty());
    EXPECT_EQ(Count("/api/archive/submit"), 0);
    EXPECT_TRUE(ArchiveStore::GetInstance()->GetUgcInfo(archive).commit_outcome_unknown);

    SubmitAgainGoesOnWithTheOneOnTheSite(archive);
    TearDown();
    SetUp();
  }
}

// The look-up of a commit whose answer was lost meets a broken search of
// the title sent: it gives the same page again and again, or new pages
// without end. The look-up ends, as a failed one: the user is told, nothing
// is added or submitted, and the outcome stays unknown, so that the submit
// after the search is mended finds the archive and submits it.
TEST_F(MainWindowUploadTest, ALookUpWhoseSearchNeverEndsFailsAndAddsNothing) {
  constexpr int kPages = 30;  // pages the broken search gives before it mends
  for (const bool same_page : {true, false}) {
    SCOPED_TRACE(same_page ? "the same page again" : "new pages without end");
    const qint64 archive = ReadyArchive();
    CommitEndingAs(archive, Earlier::kAddLost);
    CloseDialogs();
    ASSERT_EQ(OnSite(), std::vector<bool>{false});
    FakeArchiveState& site = FakeArchiveState::Of(*site_);
    // Archives of other files, which the broken search lists under the
    // title sent.
    std::vector<long long> others;
    for (int i = 0; i < (same_page ? 1 : kPages); ++i) {
      FakeArchiveState::Archive other;
      other.owner_key = "mid:" + std::to_string(FakeAccounts::kDemoMid);
      other.mid = FakeAccounts::kDemoMid;
      other.title = "another archive";
      other.parts = {{"other" + std::to_string(i), "other", "", 1, 1}};
      others.push_back(site.AddArchive(other));
    }
    for (int page = 1; page <= kPages; ++page) {
      const long long listed = others[same_page ? 0 : page - 1];
      const nlohmann::json listing = {
          {"title", "stored archive"}, {"aid", listed}, {"pubdate", "2026-12-01"}};
      const nlohmann::json reply = {
          {"code", 0},
          {"data",
           {{"page", page},
            {"pagecount", 1000000},
            {"result", {{"vlist", nlohmann::json::array({listing})}}}}}};
      site.InjectReply("/api/search/adminSubVideo", reply.dump());
    }
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ConfirmTexts().size(), 1);
    EXPECT_LT(Count("/api/search/adminSubVideo"), kPages);
    EXPECT_EQ(Count("/api/archive/add"), 1);
    EXPECT_EQ(Count("/api/archive/submit"), 0);
    EXPECT_EQ(OnSite(), std::vector<bool>{false});
    EXPECT_TRUE(ArchiveStore::GetInstance()->GetUgcInfo(archive).commit_outcome_unknown);

    site.ForgetInjectedReplies("/api/search/adminSubVideo");
    SubmitAgainGoesOnWithTheOneOnTheSite(archive);
    TearDown();
    SetUp();
  }
}

// The login's key is missing when a commit starts: nothing goes to the
// site, and the user is told the commit failed. What an earlier commit left
// known of the site's archive (the aid the site gave it, an outcome still
// unknown) stays: once the key is back, the next submit goes on with the
// archive the site holds instead of adding another.
TEST_F(MainWindowUploadTest, ACommitWithoutTheKeyIsToldAndKeepsWhatTheSiteHolds) {
  for (const Earlier earlier : {Earlier::kNone, Earlier::kSubmitRefused, Earlier::kAddLost}) {
    SCOPED_TRACE(NameOf(earlier));
    const qint64 archive = ReadyArchive();
    CommitEndingAs(archive, earlier);
    CloseDialogs();
    const int adds = Count("/api/archive/add");
    Profile* profile = Profile::GetInstance();
    profile->SetCurrentUser(FakeAccounts::kDemoName, FakeAccounts::kDemoMid,
                            profile->GetExpires(), std::string(), true);
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    EXPECT_EQ(ConfirmTexts(), QStringList{QStringLiteral("上传失败")});
    EXPECT_FALSE(Window()->IsCommitInFlight(archive));
    EXPECT_EQ(Count("/api/archive/add"), adds);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 1);

    StoreAccount();
    if (earlier == Earlier::kNone) {
      CloseDialogs();
      Window()->sltSubmit(archive);
      ASSERT_TRUE(WaitForTasks());
      EXPECT_EQ(Count("/api/archive/add"), 1);
      EXPECT_EQ(OnSite(), std::vector<bool>{true});
    } else {
      SubmitAgainGoesOnWithTheOneOnTheSite(archive);
    }
    TearDown();
    SetUp();
  }
}

// A failed submit answered after its user logged out and another logged
// in: the aid goes into the first user's database, and their next submit
// after logging in again submits that archive.
TEST_F(MainWindowUploadTest, AFailedSubmitAnsweredAfterAnotherLoginKeepsItsAidForItsUser) {
  const qint64 archive = ReadyArchive();
  FakeArchiveState::Of(*site_).InjectReply("/api/archive/submit",
                                           R"({"code":21050,"message":"later"})");
  SubmitHeld(archive, "/api/archive/add");
  Window()->sltLogout();
  OpenOtherUsersDatabase();
  ASSERT_EQ(StoreArchive(false), archive);
  Window()->ReloadUploads();
  FakeReplyGate::Of(*site_).Open("/api/archive/add");
  ASSERT_TRUE(WaitForTasks());
  EXPECT_TRUE(ConfirmTexts().isEmpty());
  EXPECT_EQ(OnSite(), std::vector<bool>{false});
  // The other user's archive of the same local id knows nothing of it.
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).added_aid, -1);

  Window()->sltLogout();
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  SubmitAgainGoesOnWithTheOneOnTheSite(archive);
  EXPECT_EQ(Count("/api/search/adminSubVideo"), 0);
}

// The user deletes an archive whose earlier commit reached the site: added
// there with its submission refused (the aid kept), or with no answer to
// the add (looked for as the next commit would). The site's archive goes
// too, else it stays there unknown, or goes out for review later. An
// archive never sent, or whose add the site refused, asks nothing of the
// site.
TEST_F(MainWindowUploadTest, DeletingAnArchiveWhoseCommitReachedTheSiteTakesItBack) {
  struct Case {
    Earlier earlier;
    bool on_site;
  } const cases[] = {
      {Earlier::kNone, false},          {Earlier::kAddRefused, false},
      {Earlier::kSubmitRefused, true},  {Earlier::kAddLost, true},
      {Earlier::kClientLeft, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.earlier));
    const qint64 archive = ReadyArchive();
    FakeArchiveState& site = FakeArchiveState::Of(*site_);
    CommitEndingAs(archive, c.earlier);
    ASSERT_TRUE(WaitForTasks());
    ASSERT_EQ(site.All().size(), c.on_site ? 1u : 0u);
    CloseDialogs();
    UiUploadingVideoWidget* row = RowOf(archive);
    ASSERT_NE(row, nullptr);
    emit row->sigDelWidget(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_TRUE(site.All().empty());
    EXPECT_EQ(Count("/api/archive/del"), c.on_site ? 1 : 0);
    if (c.earlier == Earlier::kNone || c.earlier == Earlier::kAddRefused) {
      EXPECT_EQ(Count("/api/search/adminSubVideo"), 0);
    }
    // A commit left behind goes on to the submission: it is taken back all
    // the same.
    const bool submit_sent =
        c.earlier == Earlier::kSubmitRefused || c.earlier == Earlier::kClientLeft;
    EXPECT_EQ(Count("/api/archive/submit"), submit_sent ? 1 : 0);
    TearDown();
    SetUp();
  }
}

// The user deletes an archive whose submission the site refused (its
// archive stays there, unpublished), and the taking back of that archive
// does not end: the client ends while the deletion is on its way (the site
// never gets it), or the site refuses it once another member has logged in
// (nobody to tell). The member's next login takes it up again and the
// site's archive goes. One that went through is not asked for again.
TEST_F(MainWindowUploadTest, ATakingBackCutShortGoesOnAtTheNextLogin) {
  enum class End { kClientEnds, kRefusedForAnEndedLogin, kAnswered };
  struct Case {
    const char* name;
    End end;
  } const cases[] = {{"the client ends", End::kClientEnds},
                     {"refused after another login", End::kRefusedForAnEndedLogin},
                     {"answered", End::kAnswered}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 archive = ReadyArchive();
    FakeArchiveState& site = FakeArchiveState::Of(*site_);
    CommitEndingAs(archive, Earlier::kSubmitRefused);
    ASSERT_EQ(site.All().size(), 1u);
    CloseDialogs();
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/del");
    Window()->sltDelArchive(archive, 0);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/del") == 1; }));
    switch (c.end) {
      case End::kClientEnds:
        DestroyWindow();
        gate.Release("/api/archive/del", 0, FakeReplyGate::Outcome::kDrop);
        ASSERT_TRUE(WaitForTasks());
        ASSERT_EQ(site.All().size(), 1u);
        gate.Open("/api/archive/del");
        Restart();
        break;
      case End::kRefusedForAnEndedLogin:
        Window()->sltLogout();
        OpenOtherUsersDatabase();
        Window()->ReloadUploads();
        gate.Release("/api/archive/del", 0, FakeReplyGate::Outcome::kRefuse);
        ASSERT_TRUE(WaitForTasks());
        ASSERT_EQ(site.All().size(), 1u);
        gate.Open("/api/archive/del");
        Window()->sltLogout();
        LogIn();
        break;
      case End::kAnswered:
        gate.Open("/api/archive/del");
        ASSERT_TRUE(WaitForTasks());
        Restart();
        break;
    }
    ASSERT_TRUE(WaitForTasks());
    EXPECT_TRUE(site.All().empty());
    EXPECT_EQ(ArchiveStore::GetInstance()->Withdrawals().size(), 0u);
    EXPECT_EQ(Count("/api/archive/del"), c.end == End::kAnswered ? 1 : 2);
    TearDown();
    SetUp();
  }
}

// What the user changed after the site added the archive (its title, a
// part added, replaced or retitled, the order) is on the site when the next
// submit goes on with that archive: its aid kept after a refused
// submission, or found by what the add sent after an add whose answer was
// lost, also after the client was left and started again (its commit then
// went on to the submission, which is not made twice).
TEST_F(MainWindowUploadTest, ChangesMadeSinceTheAddReachTheSiteWithTheNextSubmit) {
  struct Case {
    const char* name;
    std::function<void(qint64)> before;  // before the first submit
    std::function<void(qint64)> change;  // after it
  } const cases[] = {
      {"title changed", nullptr,
       [](qint64 archive) {
         ArchiveStore::GetInstance()->ModifyUgcInfo(
             archive, [](ugcInfo& a) { a.title = "stored archive, renamed"; });
       }},
      {"a part added", nullptr, [this](qint64 archive) { StorePart(archive, "clip2", 2, true); }},
      {"the part replaced", nullptr,
       [&](qint64 archive) {
         ArchiveStore::GetInstance()->DeleteVideoInfo(PartNamed(archive, "clip"));
         StorePart(archive, "clip2", 1, true);
       }},
      {"parts in another order", [this](qint64 archive) { StorePart(archive, "clip2", 2, true); },
       [&](qint64 archive) {
         ArchiveStore* store = ArchiveStore::GetInstance();
         store->ModifyVideoInfo(PartNamed(archive, "clip"), [](videoInfo& p) { p.index_order = 2; });
         store->ModifyVideoInfo(PartNamed(archive, "clip2"), [](videoInfo& p) { p.index_order = 1; });
       }},
      {"a part retitled", nullptr,
       [&](qint64 archive) {
         ArchiveStore::GetInstance()->ModifyVideoInfo(PartNamed(archive, "clip"),
                                                     [](videoInfo& p) { p.eptitle = "clip 2"; });
       }},
  };
  for (const Earlier earlier : {Earlier::kSubmitRefused, Earlier::kAddLost, Earlier::kClientLeft}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + NameOf(earlier));
      const qint64 archive = ReadyArchive();
      if (c.before) c.before(archive);
      FakeArchiveState& site = FakeArchiveState::Of(*site_);
      CommitEndingAs(archive, earlier);
      ASSERT_EQ(site.All().size(), 1u);
      c.change(archive);
      const std::string title = ArchiveStore::GetInstance()->GetUgcInfo(archive).title;
      std::vector<std::pair<std::string, std::string>> parts;
      for (const videoInfo& part : ArchiveStore::GetInstance()->GetVideosOfUgc(archive))
        parts.emplace_back(part.upload.filename, part.eptitle);

      CloseDialogs();
      Window()->sltSubmit(archive);
      ASSERT_TRUE(WaitForTasks());
      EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
      EXPECT_EQ(NoticeTexts().filter(QStringLiteral("commit success")).size(), 1);
      EXPECT_EQ(Count("/api/archive/add"), 1);
      EXPECT_EQ(Count("/api/archive/submit"), earlier == Earlier::kSubmitRefused ? 2 : 1);
      const std::vector<FakeArchiveState::Archive> all = site.All();
      EXPECT_EQ(all.size(), 1u);
      if (all.size() == 1) {
        EXPECT_TRUE(all[0].submitted);
        EXPECT_EQ(all[0].title, title);
        std::vector<FakeArchiveState::Part> site_parts = all[0].parts;
        std::stable_sort(site_parts.begin(), site_parts.end(),
                         [](const auto& l, const auto& r) { return l.index < r.index; });
        std::vector<std::pair<std::string, std::string>> on_site;
        for (const FakeArchiveState::Part& part : site_parts)
          on_site.emplace_back(part.filename, part.eptitle);
        EXPECT_EQ(on_site, parts);
      }
      TearDown();
      SetUp();
    }
  }
}

// A step of bringing the site's archive up to date fails: the user is told,
// nothing is submitted, the row stays and the aid is kept (also in the
// database), so that the next submit tries again.
TEST_F(MainWindowUploadTest, AFailedStepBeforeTheSubmissionKeepsTheAid) {
  const qint64 archive = ReadyArchive();
  FakeArchiveState& site = FakeArchiveState::Of(*site_);
  CommitEndingAs(archive, Earlier::kSubmitRefused);
  ASSERT_EQ(site.All().size(), 1u);
  const qint64 aid = site.All()[0].aid;
  StorePart(archive, "clip2", 2, true);
  CloseDialogs();

  site.InjectReply("/api/archive/video/add", R"({"code":-500,"message":"busy"})");
  Window()->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(ConfirmTexts(), QStringList{QStringLiteral("上传失败")});
  EXPECT_EQ(Count("/api/archive/submit"), 1);
  EXPECT_FALSE(site.All()[0].submitted);
  EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 1);
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).added_aid, aid);
  Restart();
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).added_aid, aid);

  CloseDialogs();
  Window()->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
  ASSERT_EQ(site.All().size(), 1u);
  EXPECT_TRUE(site.All()[0].submitted);
  EXPECT_EQ(site.All()[0].parts.size(), 2u);
  EXPECT_EQ(Count("/api/archive/add"), 1);
}

// A new part of a submitted archive's local copy is on the site once the
// site has added it: from then on its edits go to the site, not only into
// the store, which nothing would send again.
TEST_F(MainWindowUploadTest, APartTheSiteAddedIsOnTheSite) {
  OpenDatabase();
  FakeArchiveState::Archive on_site;
  on_site.owner_key = access_key_;
  on_site.title = "on the site";
  const qint64 aid = FakeArchiveState::Of(*site_).AddArchive(on_site);
  const qint64 archive = StoreArchive(true, aid);
  const videoInfo added = StorePart(archive, "added", 1, false);
  const videoInfo waiting = StorePart(archive, "waiting", 2, false);
  UiMainWindow* window = Window();
  uploadInfo record = added.upload;
  record.offset = record.filesize;
  record.finished = true;
  window->UploadManager()->ChangeUploadState(record.id, [&](uploadInfo& u) { u = record; });
  window->sltUpdateProgress(record, 100, QString(), false, QString());
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(Count("/api/archive/video/add"), 1);
  ArchiveStore* store = ArchiveStore::GetInstance();
  EXPECT_TRUE(store->GetVideoInfo(added.upload.id).IsOnSite());
  EXPECT_FALSE(store->GetVideoInfo(waiting.upload.id).IsOnSite());

  // Starting it again (it was paused as it finished, then "start all")
  // neither uploads it nor adds it a second time.
  window->UploadManager()->ChangeUploadState(added.upload.id,
                                             [](uploadInfo& upload) { upload.paused = true; });
  const int addresses = Count("/get_vupload_url");
  window->sltStartAll();
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/api/archive/video/add"), 1);
  EXPECT_EQ(Count("/get_vupload_url"), addresses);
}

// A part the site added for a member who logged out before the answer
// came: it is on the site in that member's database, and their next login
// does not add it a second time.
TEST_F(MainWindowUploadTest, APartAddedForAnEndedLoginIsNotAddedAgain) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  FakeArchiveState::Archive on_site;
  on_site.owner_key = access_key_;
  on_site.title = "on the site";
  const qint64 aid = FakeArchiveState::Of(*site_).AddArchive(on_site);
  const qint64 archive = StoreArchive(true, aid);
  const videoInfo added = StorePart(archive, "added", 1, true);
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold("/api/archive/video/add");
  window->sltStartItem(added.upload.id);
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/video/add") == 1; }));
  window->sltLogout();
  OpenOtherUsersDatabase();
  window->ReloadUploads();
  gate.Open("/api/archive/video/add");
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(Count("/api/archive/video/add"), 1);

  window->sltLogout();
  LogIn();
  ASSERT_TRUE(WaitForTasks());
  EXPECT_TRUE(ArchiveStore::GetInstance()->GetVideoInfo(added.upload.id).IsOnSite());
  window->sltStartAll();
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/api/archive/video/add"), 1);
}

TEST_F(MainWindowUploadTest, LogoutThenLoginResumesFromTheSavedOffset) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  FakeUploads& uploads = FakeUploads::Of(*site_);
  int percent = 0;
  QObject::connect(window, &UiMainWindow::sigUpdatePartInfo,
                   [&](qint64, int shown, QString, bool, QString) { percent = shown; });
  window->sltCreateNewArchive(MakeVideo("long.mp4", 4 * 1048576));
  // The engine has taken the first block's answer: its offset is 1 MiB on.
  ASSERT_TRUE(testutil::WaitUntil([&] { return percent >= 25; }));
  uploads.Hold();
  window->sltLogout();
  EXPECT_TRUE(LoggedOutFlag);
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->EmptyPage()));
  uploads.Release();
  ASSERT_TRUE(WaitForTasks());

  LogIn();  // the login form stores the account again
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads.CompleteFiles() == 1; }));
  int from_start = 0;
  for (const UploadAttempt& attempt : uploads.Attempts())
    if (attempt.start == 0) ++from_start;
  EXPECT_EQ(from_start, 1);  // resumed, never restarted
}

TEST_F(MainWindowUploadTest, StartAllAndPauseAll) {
  OpenDatabase();
  const qint64 archive = StoreArchive(false);
  const qint64 paused = StorePart(archive, "paused", 1, false, true, true, 3000).upload.id;
  const qint64 running = StorePart(archive, "running", 2, false, false, true, 3000).upload.id;
  const qint64 done = StorePart(archive, "done", 3, true).upload.id;
  UiMainWindow* window = Window();
  ArchiveStore* store = ArchiveStore::GetInstance();
  FakeUploads::Of(*site_).Hold();  // nothing finishes meanwhile
  window->ReloadUploads();

  window->sltPauseAll();
  EXPECT_TRUE(store->GetVideoInfo(running).upload.paused);
  EXPECT_FALSE(store->GetVideoInfo(done).upload.paused);  // finished parts are left alone

  std::vector<qint64> started;
  QObject::connect(window, &UiMainWindow::sigInitStat,
                   [&](qint64 id, int) { started.push_back(id); });
  window->sltStartAll();
  EXPECT_EQ(started, (std::vector<qint64>{paused, running}));
  EXPECT_FALSE(store->GetVideoInfo(paused).upload.paused);
  EXPECT_FALSE(store->GetVideoInfo(running).upload.paused);
  EXPECT_FALSE(store->GetVideoInfo(done).upload.paused);
  FakeUploads::Of(*site_).Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return FakeUploads::Of(*site_).CompleteFiles() == 2; }));
}

TEST_F(MainWindowUploadTest, PartForASubmittedArchiveGoesIntoOneLocalCopy) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  constexpr qint64 kAid = (qint64(1) << 40) + 321;  // beyond an int, as the site may give
  ugcInfo& shown = window->UploadedPanel()->GetShownUgcInfo();
  shown.aid = kAid;
  shown.state = 0;
  shown.title = "on the site";
  const std::size_t server_parts = window->UploadedPanel()->GetShownVideoInfos().size();

  window->sltAddPartFromUploaded(kAid, MakeVideo("extra one.mp4", 700));
  ArchiveStore* store = ArchiveStore::GetInstance();
  ASSERT_EQ(store->GetAllUgcInfo().size(), 1u);
  const ugcInfo copy = store->GetAllUgcInfo().begin()->second;
  EXPECT_EQ(copy.aid, kAid);
  EXPECT_TRUE(copy.is_conform_autoSubmit);
  std::vector<videoInfo> parts = store->GetVideosOfUgc(copy.id);
  ASSERT_EQ(parts.size(), server_parts + 1);
  EXPECT_EQ(parts.back().eptitle, "extra one");
  EXPECT_EQ(parts.back().index_order, static_cast<int>(server_parts) + 1);
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->UploadingPanel()));

  // A second file for the same archive goes into the same copy.
  window->sltAddPartFromUploaded(kAid, MakeVideo("extra two.mp4", 900));
  EXPECT_EQ(store->GetAllUgcInfo().size(), 1u);
  EXPECT_EQ(store->GetVideosOfUgc(copy.id).size(), server_parts + 2);
  ASSERT_TRUE(testutil::WaitUntil([&] { return Count("/get_vupload_url") == 2; }));
}

// The local copy of a submitted archive with many parts is one write of the
// database, not one per part (which held the window for seconds): the
// database's change counter, which every write transaction raises, says so.
TEST_F(MainWindowUploadTest, ALocalCopyOfManyPartsIsOneWrite) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  ugcInfo& shown = window->UploadedPanel()->GetShownUgcInfo();
  shown.aid = 4321;
  shown.state = 0;
  shown.title = "on the site";
  std::vector<videoInfo> server_parts;
  for (int i = 1; i <= 300; ++i) {
    videoInfo part;
    part.eptitle = "part " + std::to_string(i);
    part.index_order = i;
    part.state = "0";
    part.upload.finished = true;
    part.upload.filename = "srv_" + std::to_string(i);
    server_parts.push_back(part);
  }
  window->UploadedPanel()->Details()->PartList()->AddVideoItems(server_parts);
  const QString database = home_->DataDir() + "/" + QString::number(10001) + "/ugc_info.db";
  auto changes = [&] { return qFromBigEndian<quint32>(testutil::ReadFile(database).constData() + 24); };
  const quint32 before = changes();

  window->sltAddPartFromUploaded(4321, MakeVideo("extra.mp4", 700));
  EXPECT_LE(changes() - before, 3u);
  ArchiveStore* store = ArchiveStore::GetInstance();
  ASSERT_EQ(1u, store->GetAllUgcInfo().size());
  const std::vector<videoInfo> parts = store->GetVideosOfUgc(store->GetAllUgcInfo().begin()->first);
  ASSERT_EQ(301u, parts.size());
  EXPECT_EQ("part 300", parts[299].eptitle);
  EXPECT_EQ(301, DatabaseCount("archive_video"));
}

TEST_F(MainWindowUploadTest, LoginOpensTheFormOnlyWhileLoggedOut) {
  UiMainWindow* window = Window();
  window->sltLogin();
  ASSERT_NE(window->LoginDialog(), nullptr);
  EXPECT_TRUE(window->LoginDialog()->isVisible());
  window->LoginDialog()->hide();
  window->sltSelectFile();  // asks for a login first
  EXPECT_TRUE(window->LoginDialog()->isVisible());
  window->LoginDialog()->hide();

  LogIn();
  window->sltLogin();
  EXPECT_FALSE(window->LoginDialog()->isVisible());
  bool toast = false;
  for (QWidget* child : window->findChildren<QWidget*>())
    if (child->inherits("UiTransparentInformDialog") && child->isVisible()) toast = true;
  EXPECT_TRUE(toast);
}

// A file the blocks cannot be read from is refused with its reason, and
// nothing is stored: an empty file (every block would fail), a folder, and
// a named pipe (opening it would hold an upload thread).
TEST_F(MainWindowUploadTest, FilesThatCannotBeUploadedAreRefused) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  CloseDialogs();
  const QString folder = home_->Home() + "/folder.mp4";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString pipe = home_->Home() + "/pipe.mp4";
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString empty = MakeVideo("empty.mp4", 0);
  struct Case {
    QString path;
    const char* says;
  } const cases[] = {
      {empty, "the video file is empty"},
      {folder, "pls choose a video file, not a folder or a special file"},
      {pipe, "pls choose a video file, not a folder or a special file"},
      {home_->Home() + "/gone.flv", "the video file does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    window->sltCreateNewArchive(c.path);
    EXPECT_EQ(ConfirmTexts(), QStringList{QString::fromUtf8(c.says)});
    CloseDialogs();
  }
  EXPECT_TRUE(ArchiveStore::GetInstance()->GetAllUgcInfo().empty());
  EXPECT_TRUE(ArchiveStore::GetInstance()->GetAllVideoInfo().empty());
  EXPECT_EQ(Count("/get_vupload_url"), 0);
}

// A pause given while the file waits for its upload address, and a paused
// part restored without one: the address is stored when it comes, and the
// file stays paused until it is started; then it goes up with that address.
TEST_F(MainWindowUploadTest, PausedPartWaitingForItsAddressStaysPaused) {
  const std::vector<const char*> ways = {"paused while asking", "restored paused"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    qint64 part = -1;
    if (way == ways[0]) {
      LogIn();
      ASSERT_TRUE(WaitForTasks());
      gate.Hold("/get_vupload_url");
      Window()->sltCreateNewArchive(MakeVideo("waiting.mp4", 3000));
      part = ArchiveStore::GetInstance()->GetAllVideoInfo().begin()->first;
      ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/get_vupload_url") == 1; }));
      Window()->sltPauseItem(part);
      gate.Open("/get_vupload_url");
    } else {
      OpenDatabase();
      part = StorePart(StoreArchive(false), "waiting", 1, false, true, false, 3000).upload.id;
      Window()->ReloadUploads();
    }
    ASSERT_TRUE(WaitForTasks());
    testutil::PumpEvents(std::chrono::milliseconds(200));
    EXPECT_TRUE(FakeUploads::Of(*site_).Attempts().empty());
    const videoInfo stored = ArchiveStore::GetInstance()->GetVideoInfo(part);
    EXPECT_TRUE(stored.upload.paused);
    EXPECT_FALSE(stored.upload.upload_url.empty());

    Window()->sltStartItem(part);
    ASSERT_TRUE(testutil::WaitUntil([&] { return FakeUploads::Of(*site_).CompleteFiles() == 1; }));
    EXPECT_EQ(Count("/get_vupload_url"), 1);  // the stored address was used
    TearDown();
    SetUp();
  }
}

// "start all" and "pause all" of the notification-area menu while nobody is
// logged in: the store still holds the previous user's parts, which keep
// their states, in memory and in that user's database after a save.
TEST_F(MainWindowUploadTest, StartAllAndPauseAllDoNothingWhileLoggedOut) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 archive = StoreArchive(false);
  const qint64 paused = StorePart(archive, "paused", 1, false, true, true, 3000).upload.id;
  const qint64 waiting = StorePart(archive, "waiting", 2, false, false, false, 3000).upload.id;
  window->sltLogout();
  ASSERT_TRUE(WaitForTasks());

  emit window->Tray()->sigStartAll();
  emit window->Tray()->sigPauseAll();
  ArchiveStore* store = ArchiveStore::GetInstance();
  EXPECT_TRUE(store->GetVideoInfo(paused).upload.paused);
  EXPECT_FALSE(store->GetVideoInfo(waiting).upload.paused);
  store->SaveAll();  // as the exit's save writes memory to that database
  SQLite::Database db((home_->DataDir() + "/10001/ugc_info.db").toStdString(),
                      SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("SELECT paused FROM archive_video WHERE id=" + std::to_string(paused))
                .getInt(),
            1);
  EXPECT_EQ(db.execAndGet("SELECT paused FROM archive_video WHERE id=" + std::to_string(waiting))
                .getInt(),
            0);
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/get_vupload_url"), 0);
  EXPECT_TRUE(FakeUploads::Of(*site_).Attempts().empty());
}

// A progress report of the old file that was already queued when a part
// was pointed at another file: the part keeps the new file, from byte 0,
// and the row does not show the old file's progress.
TEST_F(MainWindowUploadTest, ProgressOfAReplacedFileIsDropped) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 archive = StoreArchive(false);
  const videoInfo old_part = StorePart(archive, "old", 1, false, true, true, 3000);
  FakeReplyGate::Of(*site_).Hold("/get_vupload_url");
  const QString new_path = MakeVideo("new.mp4", 5000);
  window->sltChangeVideo(new_path, old_part.upload.id);
  std::vector<int> shown;
  QObject::connect(window, &UiMainWindow::sigUpdatePartInfo,
                   [&](qint64, int percent, QString, bool, QString) { shown.push_back(percent); });
  uploadInfo late = old_part.upload;
  late.offset = 2000;
  late.paused = false;
  window->sltUpdateProgress(late, 66, QStringLiteral("1KB/S"), false, QString());
  late.finished = true;
  late.offset = 3000;
  window->sltUpdateProgress(late, 100, QString(), false, QString());

  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(old_part.upload.id);
  EXPECT_EQ(QString::fromStdWString(part.upload.filepath), new_path);
  EXPECT_EQ(part.upload.offset, 0);
  EXPECT_EQ(part.upload.filesize, 5000);
  EXPECT_FALSE(part.upload.finished);
  EXPECT_TRUE(shown.empty());
  FakeReplyGate::Of(*site_).Open("/get_vupload_url");
  ASSERT_TRUE(testutil::WaitUntil([&] { return FakeUploads::Of(*site_).CompleteFiles() == 1; }));
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/api/archive/video/add"), 0);
}

// The client left while a new part order slides into place on the
// submitted page: the order is the user's already and reaches the site.
TEST_F(MainWindowUploadTest, AnOrderStillSlidingWhenTheClientLeavesIsSent) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  ASSERT_NO_FATAL_FAILURE(SlideASecondPartFirst(window));

  window->sltDoExit();
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(Count("/api/archive/updateIndex"), 1);
  const std::string orders = site_->LastRequestTo("/api/archive/updateIndex").Param("orders");
  EXPECT_LT(orders.find("second_file"), orders.find("site_file")) << orders;
}

// The member logs out while a new part order slides into place on the
// submitted page, and another member logs in before the slide would have
// ended: the order is the first member's and goes with their key, once.
TEST_F(MainWindowUploadTest, AnOrderStillSlidingAtLogoutGoesWithTheMembersKey) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const std::string key = Profile::GetInstance()->GetAccessKey();
  QPointer<UiUploadedVideoScrollWidget> list;
  ASSERT_NO_FATAL_FAILURE(list = SlideASecondPartFirst(window));

  window->sltLogout();
  LogInAsOther(10002);
  if (list && list->Chain()->Animating()) list->Chain()->Finish();
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(Count("/api/archive/updateIndex"), 1);
  const FakeRequest order = site_->LastRequestTo("/api/archive/updateIndex");
  EXPECT_EQ(order.Param("access_key"), key);
  const std::string orders = order.Param("orders");
  EXPECT_LT(orders.find("second_file"), orders.find("site_file")) << orders;
}

// A part of a submitted archive given another file uploads it like any new
// part: it is a local part, its row shows the progress, and a restore
// resumes it.
TEST_F(MainWindowUploadTest, ReplacingPartOfASubmittedArchiveUploadsAsALocalPart) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const videoInfo server_part = ShowSiteArchive(window);

  FakeReplyGate::Of(*site_).Hold("/get_vupload_url");
  window->sltChangeVideoFromUploaded(MakeVideo("better take.mp4", 3000), server_part);
  ArchiveStore* store = ArchiveStore::GetInstance();
  ASSERT_EQ(store->GetAllVideoInfo().size(), 1u);
  const videoInfo part = store->GetAllVideoInfo().begin()->second;
  EXPECT_EQ(part.state, kVideoLocalState);
  EXPECT_EQ(part.eptitle, "better take");
  EXPECT_EQ(part.index_order, 1);

  // Logged out before the address came: the next login resumes the part.
  window->sltLogout();
  FakeReplyGate::Of(*site_).Open("/get_vupload_url");
  ASSERT_TRUE(WaitForTasks());
  LogIn();
  ASSERT_TRUE(testutil::WaitUntil([&] { return FakeUploads::Of(*site_).CompleteFiles() == 1; }));
  ASSERT_TRUE(testutil::WaitUntil(
      [&] { return store->GetVideoInfo(part.upload.id).upload.finished; }));
  ASSERT_TRUE(WaitForTasks());
}

// A part of a submitted archive replaced on the submitted page while the
// archive has a local copy on the uploading page already (a part added to
// it): the copy's part takes the new file; no second copy is made, whose
// part order would leave out the first copy's new part.
TEST_F(MainWindowUploadTest, ReplacingAPartOfAnArchiveWithALocalCopyKeepsOneCopy) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const videoInfo server_part = ShowSiteArchive(window);
  FakeReplyGate::Of(*site_).Hold("/get_vupload_url");
  window->sltAddPartFromUploaded(321, MakeVideo("extra one.mp4", 700));
  ArchiveStore* store = ArchiveStore::GetInstance();
  ASSERT_EQ(store->GetAllUgcInfo().size(), 1u);
  const qint64 copy = store->GetAllUgcInfo().begin()->first;

  window->sltChangeVideoFromUploaded(MakeVideo("better take.mp4", 3000), server_part);
  EXPECT_EQ(store->GetAllUgcInfo().size(), 1u);
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
  const std::vector<videoInfo> parts = store->GetVideosOfUgc(copy);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].eptitle, "better take");
  EXPECT_EQ(parts[0].index_order, 1);
  EXPECT_EQ(parts[0].state, kVideoLocalState);
  EXPECT_EQ(parts[1].eptitle, "extra one");
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->UploadingPanel()));
  UiUploadingVideoWidget* row = window->UploadingPanel()->FindArchiveWidgetByAid(321);
  ASSERT_NE(row, nullptr);
  const std::vector<UiUploadVideoItem*> rows = row->FileList()->Items();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->Title(), "better take");
  FakeReplyGate::Of(*site_).Open("/get_vupload_url");
  ASSERT_TRUE(WaitForTasks());
}

// Deleting an archive deletes its cover file only when it lies in the
// user's cover folder; a stored path naming any other file keeps that file.
TEST_F(MainWindowUploadTest, DeletingAnArchiveKeepsCoversOutsideTheCoverFolder) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const QString cache = Profile::GetInstance()->GetCoverCacheDir();
  ASSERT_FALSE(cache.isEmpty());
  auto make_file = [](const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture");
  };
  const QString outside = home_->Home() + "/precious.png";
  make_file(outside);
  const QString own = cache + "/1700000000.png";
  make_file(own);
  const QString link = cache + "/link.png";
  ASSERT_TRUE(QFile::link(outside, link));
  struct Case {
    QString cover;
    QString file;  // the file that the cover path names
    bool deleted;
  } const cases[] = {
      {outside, outside, false},
      {cache + "/../../precious.png", outside, false},
      {link, outside, false},
      {own, own, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cover.toStdString());
    const qint64 archive = StoreArchive(false);
    ugcInfo info = ArchiveStore::GetInstance()->GetUgcInfo(archive);
    info.cover_path = c.cover.toStdString();
    ArchiveStore::GetInstance()->UpdateUgcInfo(archive, info);
    window->sltDelArchive(archive, 0);
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(QFileInfo::exists(c.file), !c.deleted);
  }
}

// A commit, or the part order of a local copy of a submitted archive,
// answered after its user logged out and another logged in: the archive
// leaves the first user's database (with its cover), so their next login
// does not list it for a second commit; the new user's archive with the
// same local id stays.
TEST_F(MainWindowUploadTest, DoneAnswerAfterAnotherLoginRemovesTheArchiveFromItsUsersDatabase) {
  struct Case {
    const char* name;
    int aid;  // -1: a new archive, committed; else a local copy, ordered
    const char* held;
  } const cases[] = {
      {"commit", -1, "/api/archive/add"},
      {"part order", 0, "/api/archive/updateIndex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn();
    UiMainWindow* window = Window();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = c.aid == -1 ? -1 : SiteArchive({{"done", "done", "", 1, 1}});
    const qint64 archive = StoreArchive(true, aid);
    // In a copy of a submitted archive the part is the site's.
    StorePart(archive, "done", 1, true, false, true, 1000, 0, aid == -1);
    const QString cover = Profile::GetInstance()->GetCoverCacheDir() + "/1700000001.png";
    {
      QFile file(cover);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("picture");
    }
    ugcInfo info = ArchiveStore::GetInstance()->GetUgcInfo(archive);
    info.cover_path = cover.toStdString();
    ArchiveStore::GetInstance()->UpdateUgcInfo(archive, info);
    ArchiveStore::GetInstance()->SaveAll();
    window->ReloadUploads();

    SubmitHeld(archive, c.held);
    // The local copy's edit has its own answer first.
    if (c.aid != -1) { ASSERT_TRUE(testutil::WaitUntil([&] { return NoticeTexts().size() == 1; })); }
    CloseDialogs();
    window->sltLogout();
    OpenOtherUsersDatabase();
    const qint64 other = StoreArchive(false);
    ASSERT_EQ(other, archive);
    StorePart(other, "theirs", 1, false, true);
    window->ReloadUploads();

    FakeReplyGate::Of(*site_).Open(c.held);
    ASSERT_TRUE(WaitForTasks());
    if (c.aid == -1) { EXPECT_EQ(Count("/api/archive/submit"), 1); }
    EXPECT_EQ(DatabaseCount("archive"), 0);
    EXPECT_EQ(DatabaseCount("archive_video"), 0);
    EXPECT_FALSE(QFileInfo::exists(cover));
    // The new user's archive is untouched.
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(other).title, "stored archive");
    EXPECT_EQ(ArchiveStore::GetInstance()->GetVideosOfUgc(other).size(), 1u);
    EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
    EXPECT_TRUE(NoticeTexts().isEmpty());
    TearDown();
    SetUp();
  }
}

// While a commit or a part order of an archive is on its way, whatever the
// user does to that archive is refused with a word of why (nothing is
// stored, nothing is dropped silently); once the answer has come the site
// holds what the request carried, once, and the card names the archive as
// the site got it.
TEST_F(MainWindowUploadTest, ActionsOnAnArchiveWithARequestOnItsWayAreRefused) {
  struct Action {
    const char* name;
    std::function<void(UiMainWindow*, UiUploadingVideoWidget*, qint64 archive, qint64 part)> act;
  };
  const Action actions[] = {
      {"add a file", [&](UiMainWindow* w, UiUploadingVideoWidget*, qint64 archive, qint64) {
         w->sltAddPartToArchive(archive, MakeVideo("later.mp4", 700));
       }},
      {"drop a file", [&](UiMainWindow*, UiUploadingVideoWidget* row, qint64, qint64) {
         row->FileList()->AddDroppedFile(MakeVideo("dropped.mp4", 900));
       }},
      {"open the editor", [](UiMainWindow*, UiUploadingVideoWidget* row, qint64, qint64) {
         row->EditButton()->click();
       }},
      {"delete the archive", [](UiMainWindow*, UiUploadingVideoWidget* row, qint64, qint64) {
         row->DeleteButton()->click();
       }},
      {"replace a file", [&](UiMainWindow* w, UiUploadingVideoWidget*, qint64, qint64 part) {
         w->sltChangeVideo(MakeVideo("other.mp4", 800), part);
       }},
  };
  struct Case {
    const char* name;
    bool on_site;
    const char* held;
  } const cases[] = {
      {"commit", false, "/api/archive/add"},
      {"part order", true, "/api/archive/updateIndex"},
  };
  for (const Case& c : cases) {
    for (const Action& action : actions) {
      SCOPED_TRACE(std::string(c.name) + ": " + action.name);
      LogIn();
      UiMainWindow* window = Window();
      ASSERT_TRUE(WaitForTasks());
      const qint64 aid = c.on_site ? SiteArchive({{"done", "done", "", 1, 1}}) : -1;
      const qint64 archive = StoreArchive(true, aid);
      const qint64 part =
          StorePart(archive, "done", 1, true, false, true, 1000, 0, !c.on_site).upload.id;
      ArchiveStore* store = ArchiveStore::GetInstance();
      store->SaveAll();
      window->ReloadUploads();
      if (c.on_site) SubmitHeld(archive, "/api/archive/edit");
      FakeReplyGate& gate = FakeReplyGate::Of(*site_);
      if (c.on_site) gate.Open("/api/archive/edit");
      SubmitHeld(archive, c.held);
      ASSERT_TRUE(window->IsHeld(archive));
      CloseDialogs();
      const std::string sent_title = store->GetUgcInfo(archive).title;

      UiUploadingVideoWidget* row = RowOf(archive);
      ASSERT_TRUE(row);
      action.act(window, row, archive, part);
      QCoreApplication::processEvents();
      // Refused, and the user is told why.
      EXPECT_EQ(store->GetVideosOfUgc(archive).size(), 1u);
      EXPECT_EQ(store->GetVideoInfo(part).upload.filepath,
                ArchiveStore::GetInstance()->GetVideoInfo(part).upload.filepath);
      EXPECT_EQ(window->findChildren<UiEditArchive*>().size(), 0);
      EXPECT_EQ(window->findChildren<UiConfirmDialog*>().size(), 0);
      EXPECT_TRUE(ToastShown("archive is on its way, pls wait"));

      gate.Open(c.held);
      ASSERT_TRUE(testutil::WaitUntil([&] { return !window->IsHeld(archive); }));
      ASSERT_TRUE(WaitForTasks());
      QCoreApplication::processEvents();
      EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
      EXPECT_EQ(DatabaseCount("archive"), 0);
      EXPECT_EQ(Count("/api/archive/add"), c.on_site ? 0 : 1);
      EXPECT_EQ(Count("/get_vupload_url"), 0);
      if (!c.on_site) {
        EXPECT_EQ(QUrl::fromPercentEncoding(
                      QByteArray::fromStdString(site_->LastRequestTo("/api/archive/add").Param("title"))),
                  QString::fromStdString(sent_title));
        EXPECT_TRUE(NoticeTexts().contains(QString::fromStdString(sent_title) + "|" +
                                           "commit success"))
            << NoticeTexts().join(", ").toStdString();
      }
      TearDown();
      SetUp();
    }
  }
}

// A file chosen for an archive that was committed while the file dialog
// was open goes nowhere silently: the user is told it was not added.
TEST_F(MainWindowUploadTest, FileChosenForACommittedArchiveIsReported) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 archive = StoreArchive(true);
  StorePart(archive, "done", 1, true);
  ArchiveStore::GetInstance()->SaveAll();
  window->ReloadUploads();
  const QString file = MakeVideo("late.mp4", 600);
  UiUploadingVideoWidget* row = RowOf(archive);
  ASSERT_TRUE(row);
  // The commit is answered while the dialog is open.
  FileChooser::SetHandlerForTesting([&](QWidget*, const QString&, const QString&, const QString&) {
    window->sltSubmit(archive);
    EXPECT_TRUE(
        testutil::WaitUntil([&] { return window->UploadingPanel()->GetArchiveCount() == 0; }));
    return file;
  });
  row->FileList()->AddButton()->click();
  FileChooser::SetHandlerForTesting(
      [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
  QCoreApplication::processEvents();
  EXPECT_TRUE(ToastShown("archive submitted, the file was not added"));
  EXPECT_EQ(Count("/get_vupload_url"), 0);
}

// A finished file the site does not take into the submitted archive (it
// refused, or could not be reached) stays: its row says the upload failed
// and retries, which adds the file again, without uploading it again. The
// message box says so once per file.
TEST_F(MainWindowUploadTest, FileTheSiteDidNotAddStaysForARetry) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  constexpr qint64 kAid = 555;  // not on the site yet: it refuses the part
  const qint64 archive = StoreArchive(true, kAid);
  const videoInfo part = StorePart(archive, "clip", 1, true);
  window->ReloadUploads();
  window->sltStartItem(part.upload.id);
  ASSERT_TRUE(WaitForTasks());
  ArchiveStore* store = ArchiveStore::GetInstance();
  EXPECT_EQ(Count("/api/archive/video/add"), 1);
  EXPECT_EQ(store->GetVideoInfo(part.upload.id).upload.id, part.upload.id);
  EXPECT_EQ(ConfirmTexts(), QStringList{"add video failed, pls retry!"});
  UiUploadingVideoWidget* row = window->UploadingPanel()->FindArchiveWidgetByAid(kAid);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->FileList()->Items().size(), 1u);
  UiUploadVideoItem* item = row->FileList()->Items()[0];
  EXPECT_FALSE(item->FailedLabel()->isHidden());
  EXPECT_FALSE(item->RetryButton()->isHidden());
  CloseDialogs();

  window->sltStartItem(part.upload.id);  // a retry refused again
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/api/archive/video/add"), 2);
  EXPECT_TRUE(ConfirmTexts().isEmpty());

  FakeArchiveState::Of(*site_).SetNextAid(kAid);
  ASSERT_EQ(SiteArchive(), kAid);
  item->RetryButton()->click();
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/api/archive/video/add"), 3);
  ASSERT_TRUE(FakeArchiveState::Of(*site_).Find(kAid).has_value());
  EXPECT_EQ(FakeArchiveState::Of(*site_).Find(kAid)->parts.size(), 1u);
  EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
  EXPECT_TRUE(FakeUploads::Of(*site_).Attempts().empty());  // never uploaded again
}

// A file added to a submitted archive whose answer was lost on the way
// (the site added it, the connection broke): the row says it failed, and
// its retry (the automatic one, or the button) finds the file in the site's
// archive instead of adding it a second time; the part counts as added and
// the part order follows.
TEST_F(MainWindowUploadTest, AFileWhoseAddAnswerWasLostIsNotAddedTwice) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = SiteArchive({{"p1", "p1", "", 1, 1}});
  FakeArchiveState::Of(*site_).DropReply("/api/archive/video/add");
  const qint64 a = CopyWithANewFile(aid);  // the restore adds the file
  const qint64 archive = ArchiveStore::GetInstance()->GetVideoInfo(a).tree_id;
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(SiteParts(aid, "a"), 1);  // the site has it
  CloseDialogs();

  UiUploadingVideoWidget* row = RowOf(archive);
  ASSERT_NE(row, nullptr);
  UiUploadVideoItem* item = nullptr;
  for (UiUploadVideoItem* candidate : row->FileList()->Items())
    if (candidate->GetVideoId() == a) item = candidate;
  ASSERT_NE(item, nullptr);
  ASSERT_FALSE(item->RetryButton()->isHidden());
  item->RetryButton()->click();  // what the retry timer does by itself
  ASSERT_TRUE(WaitForTasks());
  QCoreApplication::processEvents();

  EXPECT_EQ(SiteParts(aid, "a"), 1) << "the file reached the site's archive twice";
  EXPECT_EQ(Count("/api/archive/video/add"), 1);
  EXPECT_TRUE(ConfirmTexts().isEmpty()) << ConfirmTexts().join(", ").toStdString();
  EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
}

// The same after the client was started again: the add's answer was lost,
// or the client was left while the add was on its way. The part's next add
// still looks on the site first.
TEST_F(MainWindowUploadTest, AFileWhoseAddOutcomeIsUnknownIsLookedForAfterARestart) {
  for (const bool left : {false, true}) {
    SCOPED_TRACE(left ? "client left" : "transfer failed");
    // The site's archives belong to members: a login with a new key still
    // owns them.
    FakeSite* site = site_.get();
    FakeArchiveState::Of(*site_).SetOwnerOf([site](const std::string& key) {
      return "mid:" + std::to_string(FakeAccounts::MidForKey(*site, key));
    });
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    FakeArchiveState::Archive on_site;
    on_site.owner_key = "mid:" + std::to_string(FakeAccounts::kDemoMid);
    on_site.mid = FakeAccounts::kDemoMid;
    on_site.title = "on the site";
    on_site.parts = {{"p1", "p1", "", 1, 1}};
    const qint64 aid = FakeArchiveState::Of(*site_).AddArchive(on_site);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    if (left)
      gate.Hold("/api/archive/video/add");
    else
      FakeArchiveState::Of(*site_).DropReply("/api/archive/video/add");
    CopyWithANewFile(aid);  // the restore adds the file
    if (left) {
      ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/video/add") == 1; }));
      DestroyWindow();
      gate.Open("/api/archive/video/add");
    }
    ASSERT_TRUE(WaitForTasks());
    ASSERT_EQ(SiteParts(aid, "a"), 1);
    Restart();  // whose restore adds the file again, looking first
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(SiteParts(aid, "a"), 1) << "the file reached the site's archive twice";
    EXPECT_EQ(Count("/api/archive/video/add"), 1);
    EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
    EXPECT_EQ(Window()->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

// The last file of an archive finishing while the user has the archive
// open in the editor: nothing is sent under the editor (which went with
// the row, and the edit with it); the archive is committed, or its local
// copy edited and ordered, when the editor is closed, with what it holds.
TEST_F(MainWindowUploadTest, FileFinishingUnderTheEditorWaitsForIt) {
  struct Case {
    const char* name;
    bool on_site;
    const char* sent;  // the request that carries the title
  } const cases[] = {
      {"new archive", false, "/api/archive/add"},
      {"local copy", true, "/api/archive/edit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn();
    UiMainWindow* window = Window();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = c.on_site ? SiteArchive() : -1;
    const qint64 archive = StoreArchive(true, aid);
    const videoInfo part = StorePart(archive, "clip", 1, false);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/upload/clip");
    window->ReloadUploads();
    ASSERT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
    QPointer<UiEditArchive> editor = OpenEditorAndType(archive, QStringLiteral("typed"));
    ASSERT_FALSE(editor.isNull());

    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/upload/clip") == 1; }));
    gate.Open("/upload/clip");
    ASSERT_TRUE(testutil::WaitUntil(
        [&] { return ArchiveStore::GetInstance()->GetVideoInfo(part.upload.id).upload.finished; }));
    ASSERT_TRUE(WaitForTasks());
    testutil::PumpEvents();
    EXPECT_EQ(Count("/api/archive/add"), 0);
    EXPECT_EQ(Count("/api/archive/updateIndex"), 0);
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);

    editor->CloseButton()->click();
    ASSERT_TRUE(WaitForTasks());
    ASSERT_EQ(Count(c.sent), 1);
    EXPECT_EQ(site_->LastRequestTo(c.sent).Param("title"), "typed");
    if (c.on_site) {
      EXPECT_EQ(Count("/api/archive/updateIndex"), 1);
    }
    EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

// The editor of a local copy of a submitted archive closed while the site
// is adding a part that finished under it: the edit goes, but the part
// order waits for the added part (the site would refuse an order naming a
// file it does not hold yet) and goes once, with it, after its answer.
TEST_F(MainWindowUploadTest, APartOrderWaitsForThePartsOnTheirWay) {
  for (bool add_answered_first : {false, true}) {
    SCOPED_TRACE(add_answered_first ? "add-part answered first" : "edit answered first");
    LogIn();
    UiMainWindow* window = Window();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = SiteArchive({{"done", "done", "", 1, 1}});
    const qint64 archive = StoreArchive(true, aid);
    StorePart(archive, "done", 1, true, false, true, 1000, 1000, false);
    const videoInfo part = StorePart(archive, "clip", 2, false);
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/upload/clip");
    gate.Hold("/api/archive/video/add");
    gate.Hold("/api/archive/edit");
    window->ReloadUploads();
    ASSERT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
    QPointer<UiEditArchive> editor = OpenEditorAndType(archive, QStringLiteral("typed"));
    ASSERT_FALSE(editor.isNull());
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/upload/clip") == 1; }));
    gate.Open("/upload/clip");
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/video/add") == 1; }));

    editor->CloseButton()->click();
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/edit") == 1; }));
    const char* first = add_answered_first ? "/api/archive/video/add" : "/api/archive/edit";
    const char* second = add_answered_first ? "/api/archive/edit" : "/api/archive/video/add";
    gate.Open(first);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(first) == 0; }));
    testutil::PumpEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(Count("/api/archive/updateIndex"), 0);
    gate.Open(second);
    ASSERT_TRUE(WaitForTasks());
    ASSERT_EQ(Count("/api/archive/updateIndex"), 1);
    const std::string orders = site_->LastRequestTo("/api/archive/updateIndex").Param("orders");
    EXPECT_NE(orders.find(ArchiveStore::GetInstance()->GetVideoInfo(part.upload.id).upload.filename),
              std::string::npos)
        << orders;
    EXPECT_EQ(site_->LastRequestTo("/api/archive/edit").Param("title"), "typed");
    EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
    TearDown();
    SetUp();
  }
}

// The edit of a local copy refused by the site: the part order is not sent
// beside it, whose success took the archive, with the edit the site
// refused, off the uploading page under a "modify video success" card. The
// archive stays for another try.
TEST_F(MainWindowUploadTest, RefusedEditKeepsTheLocalCopy) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 aid = SiteArchive({{"done", "done", "", 1, 1}});
  const qint64 archive = StoreArchive(true, aid);
  StorePart(archive, "done", 1, true, false, true, 1000, 1000, /*local=*/false);
  window->ReloadUploads();
  site_->Route("POST", "/api/archive/edit", [](const FakeRequest&, httplib::Response& response) {
    response.set_content(R"({"code":21001,"message":"refused"})", "application/json");
  });
  window->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/api/archive/edit"), 1);
  EXPECT_EQ(ConfirmTexts().size(), 1);
  EXPECT_EQ(Count("/api/archive/updateIndex"), 0);
  EXPECT_TRUE(NoticeTexts().isEmpty());
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, archive);
}

// An archive confirmed for submission whose last unfinished file is
// deleted: every file it keeps is up, so it is committed then, as it would
// have been when that file finished; nothing waits for a file that is gone.
TEST_F(MainWindowUploadTest, DeletingTheLastUnfinishedFileCommitsTheArchive) {
  LogIn();
  UiMainWindow* window = Window();
  ASSERT_TRUE(WaitForTasks());
  const qint64 archive = StoreArchive(true);
  StorePart(archive, "done", 1, true);
  const videoInfo more = StorePart(archive, "more", 2, false, true);
  window->ReloadUploads();
  window->sltDeleteItem(more.upload.id);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(Count("/api/archive/add"), 1);
  EXPECT_EQ(site_->LastRequestTo("/api/archive/add").Param("videos"),
            R"([{"description":"","eptitle":"done","filename":"done","index":1}])");
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
}

// A local archive's parts numbered anew on the uploading page (one of them
// deleted, or dragged to another place) are numbered so on disk too: a part
// written alone later with its new number (here given another file, whose
// row is written at once) never shares it there with a part still numbered
// as before: a client killed then would come back with two parts numbered
// alike, whose order its commit leaves to the site.
TEST_F(MainWindowUploadTest, PartsNumberedAnewOnTheUploadingPageAreSoOnDisk) {
  enum class Change { kDeleteFirst, kDragLastFirst };
  struct Case {
    const char* name;
    Change change;
    const char* shown;  // the parts in the order shown, with their numbers
  } const cases[] = {
      {"the first part deleted", Change::kDeleteFirst, "b P1, c P2"},
      {"the last part dragged first", Change::kDragLastFirst, "c P1, a P2, b P3"},
  };
  const auto mouse = &MainWindowUploadEnv::SendLeftMouse;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn();
    ASSERT_TRUE(WaitForTasks());
    const qint64 archive = StoreArchive(false);
    std::map<qint64, std::string> names;
    for (const char* name : {"a", "b", "c"}) {
      const qint64 id = StorePart(archive, name, static_cast<int>(names.size()) + 1, false,
                                  /*paused=*/true).upload.id;
      names[id] = name;
    }
    Restore();
    const auto shown = [&] {
      std::string text;
      for (UiUploadVideoItem* item : RowOf(archive)->FileList()->Items())
        text += (text.empty() ? "" : ", ") + names[item->GetVideoId()] + " " +
                item->IndexLabel()->text().toStdString();
      return text;
    };
    const auto on_disk = [&] {
      SQLite::Database db((home_->DataDir() + "/10001/ugc_info.db").toStdString(),
                          SQLite::OPEN_READONLY);
      SQLite::Statement query(
          db, "SELECT id, index_order FROM archive_video WHERE tree_id = ? ORDER BY index_order, id;");
      query.bind(1, static_cast<int64_t>(archive));
      std::string text;
      while (query.executeStep())
        text += (text.empty() ? "" : ", ") + names[query.getColumn(0).getInt64()] + " P" +
                query.getColumn(1).getString();
      return text;
    };
    UiUploadVideoScrollWidget* list = RowOf(archive)->FileList();
    std::vector<UiUploadVideoItem*> items = list->Items();
    ASSERT_EQ(items.size(), 3u);
    const qint64 last = items[2]->GetVideoId();
    if (c.change == Change::kDeleteFirst) {
      list->sltDelItem(items[0]->GetVideoId());
    } else {
      const QRect target = items[0]->geometry();
      const QPoint drop(target.center().x(), target.top() + target.height() / 4);
      mouse(list, QEvent::MouseButtonPress, items[2]->geometry().center());
      mouse(list, QEvent::MouseMove, drop);
      mouse(list, QEvent::MouseButtonRelease, drop);
    }
    list->findChild<PartRowChain*>()->Finish();
    ASSERT_TRUE(WaitForTasks());
    QCoreApplication::processEvents();
    ASSERT_EQ(shown(), c.shown);
    FakeReplyGate::Of(*site_).Hold("/get_vupload_url");
    const QString new_file = MakeVideo("new.mp4", 2000);
    Window()->sltChangeVideo(new_file, last);
    ASSERT_EQ(QString::fromStdWString(
                  ArchiveStore::GetInstance()->GetVideoInfo(last).upload.filepath),
              new_file);
    // What a client killed now comes back to.
    EXPECT_EQ(on_disk(), c.shown);
    FakeReplyGate::Of(*site_).OpenAll();
    TearDown();
    SetUp();
  }
}

// One upload address at a time per part: a start given while the address
// is on its way asks no second one, and an address asked for the file a
// part had before it was given another file is not used for the new one.
// Either way one block chain sends the file once, to the address its
// stored part names.
TEST_F(MainWindowUploadTest, OneAddressAtATimePerPart) {
  const std::vector<const char*> ways = {"started while asking", "replaced while asking"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    LogIn();
    UiMainWindow* window = Window();
    ASSERT_TRUE(WaitForTasks());
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/get_vupload_url");
    window->sltCreateNewArchive(MakeVideo("first.mp4", 3 * 1048576));
    const qint64 part = ArchiveStore::GetInstance()->GetAllVideoInfo().begin()->first;
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/get_vupload_url") == 1; }));
    int asked = 1;
    qint64 size = 3 * 1048576;
    if (way == ways[0]) {
      window->sltStartItem(part);
      window->sltStartItem(part);
    } else {
      size = 2 * 1048576 + 5;
      window->sltChangeVideo(MakeVideo("second.mp4", size), part);
      asked = 2;
      ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/get_vupload_url") == 2; }));
    }
    gate.Open("/get_vupload_url");
    ASSERT_TRUE(WaitForTasks());
    ASSERT_TRUE(testutil::WaitUntil(
        [&] { return ArchiveStore::GetInstance()->GetVideoInfo(part).upload.finished; }));
    EXPECT_EQ(Count("/get_vupload_url"), asked);
    const std::string name = ArchiveStore::GetInstance()->GetVideoInfo(part).upload.filename;
    const std::vector<UploadAttempt> attempts = FakeUploads::Of(*site_).Attempts();
    EXPECT_EQ(static_cast<qint64>(attempts.size()), (size + 1048575) / 1048576);
    for (const UploadAttempt& attempt : attempts) {
      EXPECT_EQ(attempt.name, name);
      EXPECT_EQ(attempt.total, size);
    }
    TearDown();
    SetUp();
  }
}

// An edit answered after its user logged out and another logged in: the
// new user sees nothing of it (no card with the other user's title, no
// reload of their details page), whether it was the edit of a local copy on
// the uploading page or one sent from the submitted page's editor.
TEST_F(MainWindowUploadTest, EditAnsweredAfterAnotherLoginIsNotShown) {
  const std::vector<const char*> ways = {"local copy", "submitted page"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    LogIn();
    UiMainWindow* window = Window();
    ASSERT_TRUE(WaitForTasks());
    const qint64 aid = SiteArchive();
    if (way == ways[0]) {
      const qint64 archive = StoreArchive(true, aid);
      StorePart(archive, "uploading", 1, false, true);  // no part order yet
      SubmitHeld(archive, "/api/archive/edit");
    } else {
      SiteEditHeld(aid, "edited on the submitted page");
    }
    window->sltLogout();
    OpenOtherUsersDatabase();
    window->ReloadUploads();
    int reloads = 0;
    QObject::connect(window, &UiMainWindow::sigReload, [&] { ++reloads; });

    FakeReplyGate::Of(*site_).Open("/api/archive/edit");
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(Count("/api/archive/edit"), 1);
    EXPECT_TRUE(NoticeTexts().isEmpty());
    EXPECT_TRUE(ConfirmTexts().isEmpty());
    EXPECT_EQ(reloads, 0);
    TearDown();
    SetUp();
  }
}

}  // namespace
