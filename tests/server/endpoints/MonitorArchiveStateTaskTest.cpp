// The archive-state monitor against the stand-in site, whose review states
// the tests change. The poll interval stays long; PollNow starts passes.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "server/ArchiveTaskEnv.h"
#include "foundation/Profile.h"
#include "server/endpoints/CommitVideoTask.h"
#include "server/endpoints/MonitorArchiveStateTask.h"
#include "server/tasks/TaskMessages.h"

// Any reply without code 0 yields state 101 and an empty title. With code 0, a missing or
// string-typed state also gives 101, and the title is still read when it is present.
TEST(MonitorParseStateTest, ReadsStateAndTitleOnlyFromASuccessfulReply) {
  struct Case {
    const char* reply;
    int state;
    const char* title;
  } cases[] = {
      {R"({"code":0,"data":{"state":-2,"title":"t"}})", -2, "t"},
      {R"({"code":0,"data":{"title":"no state"}})", 101, "no state"},
      {R"({"code":0,"data":{"state":"0"}})", 101, ""},
      {R"({"code":-404,"data":{"state":0,"title":"t"}})", 101, ""},
      {R"({"data":{"state":0}})", 101, ""},
      {R"({ "code":7})", 101, ""},
      {"not json", 101, ""},
  };
  for (const Case& c : cases) {
    const archiveStateInfo info = MonitorArchiveStateTask::ParseState(c.reply);
    EXPECT_EQ(c.state, info.state) << c.reply;
    EXPECT_EQ(c.title, info.title) << c.reply;
  }
}

// The monitor is started in SetUp, and its first pass is awaited there, so each test counts passes
// from a settled baseline.
class MonitorArchiveStateTaskTest : public ArchiveTaskTest {
 protected:
  void SetUp() override {
    ArchiveTaskTest::SetUp();
    monitor_ = std::make_shared<MonitorArchiveStateTask>(window());
    monitor_->Init();
    // The first pass runs at once, with nothing to watch.
    ASSERT_TRUE(testutil::WaitUntil([&] { return monitor_->PassCount() >= 1; }));
  }

  void TearDown() override {
    // The monitor is stopped before the base TearDown removes the site and the window it reports
    // to.
    monitor_->Quit();
    monitor_.reset();
    ArchiveTaskTest::TearDown();
  }

  // One more pass, pumping the GUI loop so its messages are handled.
  void Pass() {
    // PollNow only asks for a pass. The wait returns once the count rises past the value taken
    // before the request.
    const int before = monitor_->PassCount();
    monitor_->PollNow();
    ASSERT_TRUE(testutil::WaitUntil([&] { return monitor_->PassCount() > before; }));
  }

  // The smallest submission that the fake site accepts. The returned aid is parsed from the text
  // id in the commit reply.
  qint64 Commit(const std::string& title) {
    submitInfo info;
    info.copyright = "1";
    info.title = title;
    info.type_id = 24;
    info.description = "d";
    info.videos = R"([{"description":"","eptitle":"P1","filename":"f","index":1}])";
    const CaughtMessage& m = RunTask<CommitVideoTask>(window(), info);
    EXPECT_TRUE(m.result && m.result->code == 0);
    return std::stoll(m.result->aid_text);
  }

  // Only state reports are kept, in the order the window received them.
  std::vector<CaughtMessage> Reports() {
    std::vector<CaughtMessage> reports;
    for (const CaughtMessage& m : catcher_->caught())
      if (m.message == WM_TASK_MONITOR_ARCHIVE_STATE) reports.push_back(m);
    return reports;
  }

  std::shared_ptr<MonitorArchiveStateTask> monitor_;
};

// State -1 is undecided, so nothing is reported. State 0 is reported once with lparam 1 and
// removed from the list. After that, a pass sends no further view query for it.
TEST_F(MonitorArchiveStateTaskTest, ReportsPassOnceAfterTheSiteDecides) {
  const qint64 aid = Commit("passing archive");
  monitor_->AddAid(aid);
  state().SetState(aid, -1);
  Pass();
  EXPECT_TRUE(Reports().empty());

  state().SetState(aid, 0);
  Pass();
  ASSERT_EQ(1u, Reports().size());
  EXPECT_EQ("passing archive", Reports()[0].title);
  EXPECT_EQ(1, Reports()[0].lparam);
  EXPECT_TRUE(monitor_->WatchedAids().empty());

  const std::size_t queries = site_->RequestsTo("/api/archive/view").size();
  Pass();
  EXPECT_EQ(1u, Reports().size());
  EXPECT_EQ(queries, site_->RequestsTo("/api/archive/view").size());
}

// An archive is the member's who committed it: while another member is
// logged in (whose key may view it too) or nobody is, its decision is kept
// for the committer's next login rather than told to someone else.
TEST_F(MonitorArchiveStateTaskTest, ADecisionIsToldOnlyToTheMemberWhoCommitted) {
  const qint64 aid = Commit("first member's archive");
  monitor_->AddAid(aid);
  state().SetState(aid, 0);

  // Another member with a different key logs in. The archive stays watched and is not reported to
  // them.
  Profile::GetInstance()->SetCurrentUser("other", kMid + 1,
                                         static_cast<int>(std::time(nullptr)) + 86400,
                                         "key-of-another-member", false);
  Pass();
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(std::vector<qint64>{aid}, monitor_->WatchedAids());
  // With nobody logged in, it still stays unreported.
  LogOut();
  Pass();
  EXPECT_TRUE(Reports().empty());

  // Once the committing member logs back in, the held decision is reported.
  LogIn();
  Pass();
  ASSERT_EQ(1u, Reports().size());
  EXPECT_EQ("first member's archive", Reports()[0].title);
  EXPECT_EQ(1, Reports()[0].lparam);
  EXPECT_TRUE(monitor_->WatchedAids().empty());
}

// -16 is a final failure reported with lparam 0. -14 (returned for changes) and -30 (in review)
// stay watched. 0 passes with lparam 1.
TEST_F(MonitorArchiveStateTaskTest, FinalStatesFailAndReturnedForChangesStaysWatched) {
  const qint64 failed = Commit("failing archive");
  const qint64 returned = Commit("returned archive");
  const qint64 reviewing = Commit("still in review");
  const qint64 passed = Commit("second decided");
  monitor_->AddAid(failed);
  monitor_->AddAid(returned);
  monitor_->AddAid(reviewing);
  monitor_->AddAid(passed);
  state().SetState(failed, -16);
  state().SetState(returned, -14);
  state().SetState(reviewing, -30);
  state().SetState(passed, 0);
  Pass();
  // Two decisions in one pass arrive in list order; both leave the list.
  const auto reports = Reports();
  ASSERT_EQ(2u, reports.size());
  EXPECT_EQ("failing archive", reports[0].title);
  EXPECT_EQ(0, reports[0].lparam);
  EXPECT_EQ("second decided", reports[1].title);
  EXPECT_EQ(1, reports[1].lparam);
  EXPECT_EQ((std::vector<qint64>{returned, reviewing}), monitor_->WatchedAids());
}

// Every state the site can give: passed, finally failed, or still watched.
TEST_F(MonitorArchiveStateTaskTest, EachStateIsReportedOrWatchedByItsKind) {
  // Only 0 passes. -2, -3, -4, -5, -12 and -16 fail finally. Every other listed state keeps the id
  // watched.
  struct Case {
    int state;
    int reported;  // LPARAM of the report; -1: none, the id stays watched
  } cases[] = {
      {0, 1},     {-2, 0},    {-3, 0},    {-4, 0},    {-5, 0},    {-12, 0},   {-16, 0},
      {-14, -1},  {1, -1},    {-1, -1},   {-6, -1},   {-7, -1},   {-8, -1},   {-9, -1},
      {-10, -1},  {-11, -1},  {-13, -1},  {-15, -1},  {-20, -1},  {-30, -1},  {-100, -1},
  };
  std::vector<qint64> stays;
  std::vector<std::pair<std::string, int>> expected;
  for (const Case& c : cases) {
    // The archive is placed straight into the fake site and owned by the logged-in key, so no
    // commit is needed for each state.
    FakeArchiveState::Archive a;
    a.owner_key = kAccessKey;
    a.title = "state " + std::to_string(c.state);
    a.state = c.state;
    const qint64 aid = state().AddArchive(a);
    monitor_->AddAid(aid);
    // Both vectors follow the order the ids were added, which the monitor's reports and watch list
    // are expected to keep.
    if (c.reported < 0) {
      stays.push_back(aid);
    } else {
      expected.emplace_back(a.title, c.reported);
    }
  }
  Pass();
  std::vector<std::pair<std::string, int>> reported;
  for (const CaughtMessage& m : Reports()) reported.emplace_back(m.title, static_cast<int>(m.lparam));
  EXPECT_EQ(expected, reported);
  EXPECT_EQ(stays, monitor_->WatchedAids());
}

// A pass whose request fails must not be mistaken for a decision.
TEST_F(MonitorArchiveStateTaskTest, FailedRequestsKeepTheArchiveWatched) {
  const qint64 aid = Commit("unreachable");
  monitor_->AddAid(aid);
  state().SetState(aid, 0);
  BreakArchiveServer();
  Pass();
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(std::vector<qint64>{aid}, monitor_->WatchedAids());
}

// Under the long default interval, no pass and no query happen during 300 ms of event pumping.
TEST_F(MonitorArchiveStateTaskTest, SleepsBetweenPasses) {
  const qint64 aid = Commit("waiting");
  monitor_->AddAid(aid);
  Pass();
  const int passes = monitor_->PassCount();
  const std::size_t queries = site_->RequestsTo("/api/archive/view").size();
  testutil::PumpEvents(std::chrono::milliseconds(300));
  EXPECT_EQ(passes, monitor_->PassCount());
  EXPECT_EQ(queries, site_->RequestsTo("/api/archive/view").size());

  // A short interval makes it poll by itself.
  monitor_->SetPollInterval(std::chrono::milliseconds(20));
  // PollNow wakes the waiting monitor so the new interval takes effect. Three more passes then
  // prove it polls on its own.
  monitor_->PollNow();
  ASSERT_TRUE(testutil::WaitUntil([&] { return monitor_->PassCount() >= passes + 3; }));
}
