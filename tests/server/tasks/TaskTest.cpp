#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeSite.h"
#include "platform/TaskRunner.h"
#include "server/transport/QuorApi.h"
#include "server/transport/QuorApiImpl.h"
#include "server/tasks/Task.h"
#include "server/tasks/TaskMessages.h"
#include "server/ServerTestUtil.h"
#include "support/TestUtil.h"

namespace {

using servertest::BusyThreadCount;
using servertest::Received;
using servertest::Recorder;

constexpr UINT kProbeMessage = WM_USER + 0x7F;

// What the probe tasks of one test did: their runs, their destructions and
// the loop each ran on. Shared with the tasks, so a task ending after its
// test never touches another test's counts.
struct Probes {
  std::atomic<int> runs{0};
  std::atomic<int> destroyed{0};
  std::mutex mutex;
  std::vector<std::weak_ptr<TaskRunner>> loops;

  // Whether every loop a task ran on has ended and been let go by its OS
  // thread.
  bool LoopsEnded() {
    std::lock_guard<std::mutex> guard(mutex);
    for (const auto& loop : loops)
      if (!loop.expired()) return false;
    return true;
  }
};

// Keeps a reply, parses it and reports back like a request task does.
class ProbeTask : public Task {
 public:
  ProbeTask(HWND window, std::string reply, std::shared_ptr<Probes> probes)
      : Task(window), canned_(std::move(reply)), probes_(std::move(probes)) {}
  ~ProbeTask() override { ++probes_->destroyed; }

 protected:
  void Run() override {
    {
      std::lock_guard<std::mutex> guard(probes_->mutex);
      probes_->loops.push_back(TaskRunner::Current());
    }
    ++probes_->runs;
    reply_ = canned_;
    ParseError();
    Notify(kProbeMessage, static_cast<WPARAM>(code_));
  }

 private:
  std::string canned_;
  std::shared_ptr<Probes> probes_;
};

TEST(TaskTest, RunsOnceAndReportsToTheWindowWithItselfAsLParam) {
  Recorder window;
  std::string seen_message;
  int seen_code = 0;
  window.on_message = [&](const Received& r) {
    Task* task = Task::FromLParam(r.lparam);
    seen_message = task->message();
    seen_code = task->code();
  };
  auto probes = std::make_shared<Probes>();
  StartTask<ProbeTask>(window.MessageHandle(), R"({"error":{"code":-3,"message":"bad sign"}})",
                       probes);
  ASSERT_TRUE(testutil::WaitUntil([&] { return !window.received.empty(); }));
  EXPECT_EQ(window.received[0].message, kProbeMessage);
  EXPECT_EQ(static_cast<int>(window.received[0].wparam), -3);
  EXPECT_EQ(seen_code, -3);
  EXPECT_EQ(seen_message, "bad sign");
  testutil::PumpEvents();
  EXPECT_EQ(probes->runs.load(), 1);
}

struct ParseCase {
  const char* reply;
  int code;
  const char* message;
};

class ParseErrorTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseErrorTest, ReadsTheErrorObjectElseTheTopLevelCode) {
  Recorder window;
  Task* seen = nullptr;
  int code = 0;
  std::string message;
  window.on_message = [&](const Received& r) {
    seen = Task::FromLParam(r.lparam);
    code = seen->code();
    message = seen->message();
  };
  StartTask<ProbeTask>(window.MessageHandle(), GetParam().reply, std::make_shared<Probes>());
  ASSERT_TRUE(testutil::WaitUntil([&] { return seen != nullptr; }));
  EXPECT_EQ(code, GetParam().code);
  EXPECT_EQ(message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ParseErrorTest,
    ::testing::Values(
        // An "error" object without "code" leaves the code at -1.
        ParseCase{R"({"error":{"message":"only text"}})", -1, "only text"},
        ParseCase{R"({"error":{"code":-101,"message":"x"},"code":5})", -101, "x"},
        ParseCase{R"({"code":0})", 0, ""},
        // No "error" and no "code", or no JSON object at all: -1000.
        ParseCase{R"({"message":"m"})", -1000, ""},
        ParseCase{"not json", -1000, ""},
        ParseCase{"[1,2]", -1000, ""},
        // A transfer failure's text carries libcurl's code.
        ParseCase{R"({ "code":7})", 7, ""}));

// A task's thread is a loop on an OS thread of a pool: once the loop has
// ended, its OS thread waits idle for the next loop (or ends), so the tests
// count the threads busy beside the idle ones. Only these tests' own tasks
// are counted, and the loops they ran on are watched themselves.
TEST(TaskTest, WindowZeroRunsTheWorkAndEndsItsThreadWithoutAnyMessage) {
  const int before = BusyThreadCount();
  auto probes = std::make_shared<Probes>();
  for (int i = 0; i < 5; ++i) StartTask<ProbeTask>(HWND(0), R"({"code":0})", probes);
  EXPECT_TRUE(testutil::WaitUntil([&] { return probes->runs.load() == 5; }));
  // Every task is destroyed on its own thread and every thread ends.
  EXPECT_TRUE(testutil::WaitUntil([&] { return probes->destroyed.load() == 5; }));
  EXPECT_TRUE(testutil::WaitUntil([&] { return probes->LoopsEnded(); }));
  EXPECT_TRUE(testutil::WaitUntil([&] { return BusyThreadCount() <= before; }));
}

TEST(TaskTest, ThreadsEndAfterTheReceiverStopsThem) {
  Recorder window;
  const int before = BusyThreadCount();
  auto probes = std::make_shared<Probes>();
  for (int i = 0; i < 5; ++i) StartTask<ProbeTask>(window.MessageHandle(), R"({"code":0})", probes);
  ASSERT_TRUE(testutil::WaitUntil([&] { return window.received.size() == 5; }));
  EXPECT_TRUE(testutil::WaitUntil([&] { return probes->LoopsEnded(); }));
  EXPECT_TRUE(testutil::WaitUntil([&] { return BusyThreadCount() <= before; }));
}

TEST(TaskTest, ATaskNeverStartedEndsItsThreadWhenDropped) {
  const int before = BusyThreadCount();
  auto probes = std::make_shared<Probes>();
  {
    auto task = std::make_shared<ProbeTask>(HWND(0), "{}", probes);
  }
  EXPECT_EQ(probes->runs.load(), 0);
  EXPECT_EQ(probes->destroyed.load(), 1);
  EXPECT_TRUE(testutil::WaitUntil([&] { return BusyThreadCount() <= before; }));
}

// Asks the site for a path and keeps the reply, telling nobody.
class FetchTask : public Task {
 public:
  explicit FetchTask(std::string url) : Task(HWND(0)), url_(std::move(url)) {}
  std::atomic<bool> done{false};

 protected:
  void Run() override {
    reply_ = QuorApi().GetText(url_, ParamMap(), false);
    done = true;
  }

 private:
  std::string url_;
};

// At the end of the process a task whose reply has not come does not
// outlive the wait (its transfer is ended at once), so libcurl's and
// OpenSSL's global state is not freed under it.
TEST(TaskTest, EndAllEndsATransferStillWaitingForItsReply) {
  FakeSite site;
  FakeReplyGate::Of(site).Hold("/x/web-show/notice");
  auto task = StartTask<FetchTask>(site.HttpUrl("/x/web-show/notice"));
  ASSERT_TRUE(testutil::WaitUntil([&] { return FakeReplyGate::Of(site).Waiting("/x/web-show/notice") == 1; }));
  std::weak_ptr<FetchTask> watch = task;
  task.reset();
  const auto started = std::chrono::steady_clock::now();
  const bool ended = Task::EndAll(std::chrono::milliseconds(50), std::chrono::seconds(20));
  const auto waited = std::chrono::steady_clock::now() - started;
  QuorApiImpl::SetTransfersAborted(false);
  FakeReplyGate::Of(site).Open("/x/web-show/notice");
  EXPECT_TRUE(ended);
  EXPECT_TRUE(watch.expired());
  // Well before the reply's own time-out (45 s) or the wait's end.
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_EQ(Task::LiveTaskCount(), 0);
}

TEST(TaskMessagesTest, NumbersAreFixed) {
  const UINT table[] = {
      WM_TASK_ADD_PART_TO_EXIST_AV, 1025, WM_TASK_COMMIT_VIDEO, 1026, WM_TASK_DOWN_PIX, 1027,
      WM_TASK_EDIT_PART_INFO, 1028, WM_TASK_GET_CAPTCHA, 1029, WM_TASK_GET_MISSION_LIST, 1030,
      WM_TASK_GET_NOTICE, 1031, WM_TASK_GET_PARTION, 1032, WM_TASK_GET_UGC_INFO, 1033,
      WM_TASK_GET_UPDATE_INFO, 1040, WM_TASK_GET_USER_INFO, 1041, WM_TASK_GET_USER_UGC, 1042,
      WM_TASK_GET_VIDEO_UPLOAD_INFO, 1043, WM_TASK_LOGIN, 1044, WM_TASK_MODIFY_VIDEO_INDEX, 1045,
      WM_TASK_RENEW_TOKEN, 1046, WM_TASK_STORE_ARCHIVE_INFO, 1048, WM_TASK_POST_RECORDS, 1049,
      WM_TASK_GET_VIDEO_STAT, 1056, WM_TASK_SEARCH_UPLOADED_VIDEO, 1057, WM_TASK_DEL_VIDEO, 1058,
      WM_TASK_DEL_PARTION, 1059, WM_TASK_MODIFY_VIDEO, 1060, WM_TASK_MONITOR_ARCHIVE_STATE, 1061,
      WM_TASK_UPLOAD_LOG_FILE, 1062, WM_TASK_GET_USER_TEMPLATE, 1063, WM_TASK_FEEDBACK_ADD, 1064};
  for (size_t i = 0; i < sizeof(table) / sizeof(table[0]); i += 2) EXPECT_EQ(table[i], table[i + 1]);
}

}  // namespace
