// Archive ids beyond the int range (the site hands them out) travel whole
// through every task: the commit answer, the lists, the view, the
// statistics, edits, parts, re-ordering, deletion and the state monitor.
#include <gtest/gtest.h>

#include "server/ArchiveTaskEnv.h"
#include "foundation/ArchiveStore.h"
#include "server/endpoints/AddPartToExistAvTask.h"
#include "server/endpoints/CommitVideoTask.h"
#include "server/endpoints/DelPartionTask.h"
#include "server/endpoints/DelVideoTask.h"
#include "server/endpoints/EditPartInfoTask.h"
#include "server/endpoints/GetUgcInfoTask.h"
#include "server/endpoints/GetUserUgcTask.h"
#include "server/endpoints/GetVideoStatTask.h"
#include "server/endpoints/ModifyVideoIndexTask.h"
#include "server/endpoints/ModifyVideoTask.h"
#include "server/endpoints/MonitorArchiveStateTask.h"
#include "server/endpoints/SearchUploadedVideoTask.h"
#include "server/tasks/TaskMessages.h"

namespace {
// 2^40 is far above the int maximum of 2147483647, so any step that narrows the aid to int would
// change it.
constexpr qint64 kWideAid = qint64(1) << 40;  // 1099511627776
}  // namespace

class WideArchiveIdTest : public ArchiveTaskTest {
 protected:
  void SetUp() override {
    ArchiveTaskTest::SetUp();
    UseStore();
    // From here on, each archive the fake site creates gets kWideAid as its aid.
    state().SetNextAid(kWideAid);
  }

  // Commits one part ("srv_1") and returns the aid the answer carried.
  qint64 Commit() {
    submitInfo info = SampleSubmit();
    info.title = "wide";
    info.videos = R"([{"description":"","eptitle":"P1","filename":"srv_1","index":1}])";
    const CaughtMessage& m = RunTask<CommitVideoTask>(window(), info);
    EXPECT_TRUE(m.result && m.result->code == 0);
    // The answer carries the aid as text, and stoll parses all 64 bits of it; -1 stands for a
    // missing answer.
    return m.result ? std::stoll(m.result->aid_text) : -1;
  }

  static ArchiveStore* store() { return ArchiveStore::GetInstance(); }
};

// After one commit, each read path must give back kWideAid itself: the submit request's aid
// parameter, the user's list, a search by the title, the view and the statistics.
TEST_F(WideArchiveIdTest, CommitViewListsAndStatisticsCarryTheWholeAid) {
  ASSERT_EQ(kWideAid, Commit());
  EXPECT_EQ(std::to_string(kWideAid), site_->LastRequestTo("/api/archive/submit").Param("aid"));
  ASSERT_TRUE(state().Find(kWideAid));
  EXPECT_TRUE(state().Find(kWideAid)->submitted);

  const CaughtMessage& list = RunTask<GetUserUgcTask>(window(), 1);
  ASSERT_TRUE(list.result);
  ASSERT_EQ(1u, list.result->archives.size());
  EXPECT_EQ(kWideAid, list.result->archives[0].aid);

  const CaughtMessage& found = RunTask<SearchUploadedVideoTask>("wide", 12, 1, window());
  ASSERT_TRUE(found.result);
  ASSERT_EQ(1u, found.result->archives.size());
  EXPECT_EQ(kWideAid, found.result->archives[0].aid);

  const CaughtMessage& view = RunTask<GetUgcInfoTask>(window(), kWideAid);
  ASSERT_TRUE(view.result && view.result->data);
  EXPECT_EQ(0, view.result->code);
  EXPECT_EQ(kWideAid, view.result->id);
  EXPECT_EQ("wide", (*view.result->data)["title"]);
  // The aid is compared as decimal text in the request, so a wrapped or truncated value would show
  // here.
  EXPECT_EQ(std::to_string(kWideAid), site_->LastRequestTo("/api/archive/view").Param("aid"));

  const CaughtMessage& stat = RunTask<GetVideoStatTask>(window(), kWideAid);
  ASSERT_TRUE(stat.result && stat.result->data);
  EXPECT_EQ(0, stat.result->code);
  EXPECT_EQ(kWideAid, stat.result->id);
}

// Runs the changes in an order where each one relies on the one before it: edit, add a second part
// from a local copy, rename that part, reorder twice, delete a part, then delete the archive.
TEST_F(WideArchiveIdTest, EditPartsOrderAndDeleteReachTheArchive) {
  ASSERT_EQ(kWideAid, Commit());

  // Edit: the record's own aid is sent.
  submitInfo edit = SampleSubmit();
  edit.aid = kWideAid;
  edit.title = "edited";
  const CaughtMessage& edited = RunTask<ModifyVideoTask>(window(), kWideAid, edit);
  ASSERT_TRUE(edited.result);
  EXPECT_EQ(0, edited.result->code) << edited.result->message;
  EXPECT_EQ("edited", state().Find(kWideAid)->title);

  // A second part, added from a local copy of the archive.
  ugcInfo local;
  local.title = "edited";
  local.aid = kWideAid;
  store()->AddUgcInfo(local);
  ASSERT_GT(local.id, 0);
  // The local copy's aid must come back whole from the store, because the add-part task reads it
  // from there.
  EXPECT_EQ(kWideAid, store()->GetUgcInfo(local.id).aid);
  videoInfo part;
  part.tree_id = local.id;
  part.eptitle = "P2";
  part.upload.filename = "srv_2";
  part.upload.finished = true;
  store()->AddVideoInfo(part);
  ASSERT_GT(part.upload.id, 0);
  const CaughtMessage& added = RunTask<AddPartToExistAvTask>(window(), kWideAid, part.upload.id);
  ASSERT_TRUE(added.result);
  EXPECT_EQ(0, added.result->code) << added.result->message;
  // The commit gave one part, so the added one makes two.
  ASSERT_EQ(2u, state().Find(kWideAid)->parts.size());

  const CaughtMessage& renamed = RunTask<EditPartInfoTask>(window(), kWideAid, SamplePart("srv_2"));
  ASSERT_TRUE(renamed.result);
  EXPECT_EQ(0, renamed.result->code) << renamed.result->message;
  // The new title comes from SamplePart, and srv_2 is the site's second part.
  EXPECT_EQ("renamed part", state().Find(kWideAid)->parts[1].eptitle);

  // Both orders: given by the list, and read from the local copy.
  const CaughtMessage& reordered = RunTask<ModifyVideoIndexTask>(
      window(), kWideAid, R"([{"fn":"srv_2","index":"1"},{"fn":"srv_1","index":"2"}])");
  ASSERT_TRUE(reordered.result);
  EXPECT_EQ(0, reordered.result->code) << reordered.result->message;
  // The list gave srv_1 position 2, and srv_1 is the site's first part.
  EXPECT_EQ(2, state().Find(kWideAid)->parts[0].index);
  const CaughtMessage& stored_order =
      RunTask<ModifyVideoIndexTask>(window(), static_cast<int>(local.id));
  ASSERT_TRUE(stored_order.result);
  EXPECT_EQ(std::to_string(kWideAid),
            site_->LastRequestTo("/api/archive/updateIndex").Param("aid"));

  const CaughtMessage& part_gone = RunTask<DelPartionTask>(window(), kWideAid, "srv_1");
  ASSERT_TRUE(part_gone.result);
  EXPECT_EQ(0, part_gone.result->code) << part_gone.result->message;
  ASSERT_EQ(1u, state().Find(kWideAid)->parts.size());

  const CaughtMessage& gone = RunTask<DelVideoTask>(window(), kWideAid);
  ASSERT_TRUE(gone.result);
  EXPECT_EQ(0, gone.result->code) << gone.result->message;
  // Find gives nothing once the archive is deleted.
  EXPECT_FALSE(state().Find(kWideAid));
}

TEST_F(WideArchiveIdTest, MonitorReportsTheDecisionOnTheArchive) {
  auto monitor = std::make_shared<MonitorArchiveStateTask>(window());
  monitor->Init();
  // Waiting for the first pass ensures the monitor is running before the archive exists.
  ASSERT_TRUE(testutil::WaitUntil([&] { return monitor->PassCount() >= 1; }));
  ASSERT_EQ(kWideAid, Commit());
  monitor->AddAid(kWideAid);
  EXPECT_EQ(std::vector<qint64>{kWideAid}, monitor->WatchedAids());
  state().SetState(kWideAid, 0);
  monitor->PollNow();
  // Two messages arrive: the commit's answer and the monitor's report on the archive.
  ASSERT_TRUE(catcher_->WaitForCount(2));
  EXPECT_EQ(WM_TASK_MONITOR_ARCHIVE_STATE, catcher_->last().message);
  EXPECT_EQ("wide", catcher_->last().title);
  EXPECT_EQ(1, catcher_->last().lparam);
  // The monitor lets the aid go once the window has taken the message.
  EXPECT_TRUE(testutil::WaitUntil([&] { return monitor->WatchedAids().empty(); }));
  monitor->Quit();
}
