// Local store changes made on a task's thread, and the change tasks that
// read the store (adding a part, re-ordering by local archive).
#include <gtest/gtest.h>

#include "server/ArchiveTaskEnv.h"
#include "foundation/ArchiveStore.h"
#include "server/endpoints/AddPartToExistAvTask.h"
#include "server/endpoints/ModifyVideoIndexTask.h"
#include "server/endpoints/StoreArchiveInfoTask.h"
#include "server/tasks/TaskMessages.h"

class StoreArchiveInfoTaskTest : public ArchiveTaskTest {
 protected:
  // Builds one local archive with aid 0 and three parts p1, p2, p3. Their index_order values are
  // 3, 2, 1 and their server names are srv_1 to srv_3. Only the first two are marked finished, and
  // these numbers feed the index and order checks below.
  void SetUp() override {
    ArchiveTaskTest::SetUp();
    UseStore();
    ugcInfo archive;
    archive.title = "local";
    archive.aid = 0;
    store()->AddUgcInfo(archive);
    // AddUgcInfo writes the stored id back into the passed record, so a non-positive id means the
    // insert gave none.
    ASSERT_GT(archive.id, 0);
    archive_ = archive.id;
    for (int i = 0; i < 3; ++i) {
      videoInfo part;
      part.tree_id = archive_;
      part.eptitle = "p" + std::to_string(i + 1);
      part.index_order = 3 - i;
      part.upload.filename = "srv_" + std::to_string(i + 1);
      part.upload.finished = i < 2;
      store()->AddVideoInfo(part);
      ASSERT_GT(part.upload.id, 0);
      parts_.push_back(part.upload.id);
    }
  }

  static ArchiveStore* store() { return ArchiveStore::GetInstance(); }

  // Runs a store task of the mode and waits for its 1048.
  CaughtMessage Change(int mode, const std::function<void(StoreArchiveInfoTask&)>& set) {
    // The count is read before the task starts, so the wait is for exactly one new message.
    const std::size_t before = catcher_->caught().size();
    auto task = std::make_shared<StoreArchiveInfoTask>(window(), mode);
    set(*task);
    task->Init();
    // Dropping the only outside reference right after Init means the task must keep itself alive
    // on its thread until it has reported.
    task.reset();
    EXPECT_TRUE(catcher_->WaitForCount(before + 1));
    return catcher_->caught().back();
  }

  qint64 archive_ = -1;
  std::vector<qint64> parts_;
};

// Mode 3 replaces one part's record, 2 removes a part, 1 replaces the archive record and 0 removes
// the archive. Each check runs only after Change has caught the message, so the store must already
// be changed by then. A wparam of 0 comes with the successful rename.
TEST_F(StoreArchiveInfoTaskTest, EachModeChangesTheStoreBeforeTheMessage) {
  videoInfo renamed = store()->GetVideoInfo(parts_[0]);
  renamed.eptitle = "renamed";
  const CaughtMessage& m3 = Change(3, [&](StoreArchiveInfoTask& t) { t.SetVideoInfo(parts_[0], renamed); });
  EXPECT_EQ(WM_TASK_STORE_ARCHIVE_INFO, m3.message);
  EXPECT_EQ(0u, m3.wparam);
  EXPECT_EQ("renamed", store()->GetVideoInfo(parts_[0]).eptitle);

  Change(2, [&](StoreArchiveInfoTask& t) { t.SetVideoId(parts_[1]); });
  // Removing one of the three parts leaves two.
  EXPECT_EQ(2u, store()->GetVideosOfUgc(archive_).size());

  ugcInfo archive = store()->GetUgcInfo(archive_);
  archive.title = "retitled";
  Change(1, [&](StoreArchiveInfoTask& t) { t.SetUgcInfo(archive_, archive); });
  EXPECT_EQ("retitled", store()->GetUgcInfo(archive_).title);

  Change(0, [&](StoreArchiveInfoTask& t) { t.SetArchiveId(archive_); });
  // A removed archive reads back with id -1.
  EXPECT_EQ(-1, store()->GetUgcInfo(archive_).id);
}

// An unknown part id, mode 7 and mode -1 each still answer, because Change waits for a message,
// yet the part count and the title stay as they were.
TEST_F(StoreArchiveInfoTaskTest, UnknownPartAndUnknownModeChangeNothingButAnswer) {
  const auto parts_before = store()->GetAllVideoInfo().size();
  Change(2, [&](StoreArchiveInfoTask& t) { t.SetVideoId(987654); });
  Change(7, [&](StoreArchiveInfoTask& t) { t.SetVideoId(parts_[0]); });
  Change(-1, [&](StoreArchiveInfoTask& t) { t.SetArchiveId(archive_); });
  EXPECT_EQ(parts_before, store()->GetAllVideoInfo().size());
  EXPECT_EQ("local", store()->GetUgcInfo(archive_).title);
}

TEST_F(StoreArchiveInfoTaskTest, WindowZeroChangesTheStoreAndTellsNobody) {
  // With window 0 there is no message to wait for, so the test polls the store instead.
  auto task = std::make_shared<StoreArchiveInfoTask>(0, 2);
  task->SetVideoId(parts_[2]);
  task->Init();
  task.reset();
  // A removed part reads back with upload id -1.
  ASSERT_TRUE(testutil::WaitUntil([&] { return store()->GetVideoInfo(parts_[2]).upload.id == -1; }));
  // The short pump gives any stray message time to arrive before checking that none was caught.
  testutil::PumpEvents(std::chrono::milliseconds(50));
  EXPECT_TRUE(catcher_->caught().empty());
}

// Changes from task threads and the GUI thread at once go through the
// store's lock: nothing is lost and nothing crashes.
TEST_F(StoreArchiveInfoTaskTest, ConcurrentChangesFromTaskThreads) {
  // Each round starts a task that renames one part while this thread rewrites the archive
  // description at the same time. i % 3 spreads the tasks over the three parts.
  constexpr int kTasks = 20;
  for (int i = 0; i < kTasks; ++i) {
    auto task = std::make_shared<StoreArchiveInfoTask>(window(), 3);
    videoInfo part = store()->GetVideoInfo(parts_[i % 3]);
    part.eptitle = "t" + std::to_string(i);
    task->SetVideoInfo(parts_[i % 3], part);
    task->Init();
    ugcInfo archive = store()->GetUgcInfo(archive_);
    archive.description = "d" + std::to_string(i);
    store()->UpdateUgcInfo(archive_, archive);
  }
  ASSERT_TRUE(catcher_->WaitForCount(kTasks));
  // Renaming never removes a part, so all three remain, and the last write from this thread (i =
  // 19) leaves "d19".
  EXPECT_EQ(3u, store()->GetVideosOfUgc(archive_).size());
  EXPECT_EQ("d19", store()->GetUgcInfo(archive_).description);
}

TEST_F(StoreArchiveInfoTaskTest, AddPartSendsTheNextIndexOfTheLocalArchive) {
  FakeArchiveState::Archive site_archive;
  site_archive.owner_key = kAccessKey;
  site_archive.title = "on the site";
  const qint64 aid = state().AddArchive(site_archive);

  // The index sent is the count of finished parts plus one: 2 + 1 gives "3".
  const CaughtMessage& m = RunTask<AddPartToExistAvTask>(window(), aid, parts_[2]);
  EXPECT_EQ(WM_TASK_ADD_PART_TO_EXIST_AV, m.message);
  ASSERT_TRUE(m.result);
  EXPECT_EQ(0, m.result->code);
  EXPECT_EQ(parts_[2], m.result->id);
  const FakeRequest add = site_->LastRequestTo("/api/archive/video/add");
  EXPECT_EQ("srv_3", add.Param("filename"));
  EXPECT_EQ("p3", add.Param("eptitle"));
  // Two of the archive's three parts have finished uploading.
  EXPECT_EQ("3", add.Param("index"));
  // The site archive started with no parts, so it now holds exactly the one that was added.
  ASSERT_EQ(1u, state().Find(aid)->parts.size());
}

// Setting the local archive's aid links it to the site archive. The task sends each server file
// name with its position by index_order: srv_3 (order 1), srv_2 (2), srv_1 (3).
TEST_F(StoreArchiveInfoTaskTest, ReorderByLocalArchiveSendsTheStoredOrder) {
  FakeArchiveState::Archive site_archive;
  site_archive.owner_key = kAccessKey;
  site_archive.title = "on the site";
  for (const char* f : {"srv_1", "srv_2", "srv_3"}) {
    FakeArchiveState::Part p;
    p.filename = f;
    site_archive.parts.push_back(p);
  }
  const qint64 aid = state().AddArchive(site_archive);
  ugcInfo archive = store()->GetUgcInfo(archive_);
  archive.aid = aid;
  store()->UpdateUgcInfo(archive_, archive);

  // The int argument names the local archive, so the order is read from the store.
  const CaughtMessage& m = RunTask<ModifyVideoIndexTask>(window(), static_cast<int>(archive_));
  ASSERT_TRUE(m.result);
  EXPECT_EQ(0, m.result->code);
  EXPECT_EQ(archive_, m.result->id);
  const FakeRequest sent = site_->LastRequestTo("/api/archive/updateIndex");
  EXPECT_EQ(std::to_string(aid), sent.Param("aid"));
  EXPECT_EQ(R"([{"fn":"srv_3","index":"1"},{"fn":"srv_2","index":"2"},{"fn":"srv_1","index":"3"}])",
            sent.Param("orders"));
  // srv_3 is the site's third part, so its index becomes 1.
  EXPECT_EQ(1, state().Find(aid)->parts[2].index);
}

TEST_F(StoreArchiveInfoTaskTest, ReorderOfAnArchiveWithoutPartsMakesNoRequest) {
  ugcInfo empty;
  empty.title = "no parts";
  store()->AddUgcInfo(empty);
  const CaughtMessage& m = RunTask<ModifyVideoIndexTask>(window(), static_cast<int>(empty.id));
  ASSERT_TRUE(m.result);
  // With no parts there is nothing to order: the code is -1 and no request is made.
  EXPECT_EQ(-1, m.result->code);
  EXPECT_TRUE(site_->RequestsTo("/api/archive/updateIndex").empty());
}
