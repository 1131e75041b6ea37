// No worker thread may still run, or still be ending, when a program ends:
// one ending while the process does leaves its thread-local state (libcurl's
// and OpenSSL's, Qt's, C++ thread_local objects) half freed. The process is
// this test program run again as "WorkersAtExitChild.Run": its request
// tasks leave OS threads idle in the pool, one more than are kept ending by
// itself, and one transfer that never gets its reply. Every such OS thread
// tells the end of its thread-local state, which takes a while.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Thread.h"
#include "platform/WaitableEvent.h"
#include "server/ServerTestUtil.h"
#include "server/tasks/Task.h"
#include "server/transport/QuorApi.h"
#include "support/ChildProcess.h"
#include "support/TestUtil.h"

namespace {

constexpr char kChildVariable[] = "ZESTREL_WORKERS_CHILD";

std::atomic<int> g_markers{0};

// Made on an OS thread the first time one of its tasks runs there; its end
// is the thread's own end, slow as a thread's clean-up may be.
struct EndMarker {
  EndMarker() { ++g_markers; }
  ~EndMarker() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::fputs("worker ended\n", stdout);
    std::fflush(stdout);
  }
  void Touch() {}
};
thread_local EndMarker t_marker;

// Waits with the others until all of them run at once, so that each has an
// OS thread of its own.
class TogetherTask : public Task {
 public:
  struct Group {
    int size = 0;
    std::atomic<int> started{0};
    WaitableEvent all;
  };
  explicit TogetherTask(std::shared_ptr<Group> group) : Task(HWND(0)), group_(std::move(group)) {}

 protected:
  void Run() override {
    t_marker.Touch();
    if (++group_->started == group_->size) group_->all.Signal();
    group_->all.TimedWait(std::chrono::seconds(20));
  }

 private:
  std::shared_ptr<Group> group_;
};

// Asks a peer that takes the request and never answers.
class UnansweredTask : public Task {
 public:
  explicit UnansweredTask(std::string url) : Task(HWND(0)), url_(std::move(url)) {}

 protected:
  void Run() override {
    t_marker.Touch();
    reply_ = QuorApi().GetText(url_, ParamMap(), false);
  }

 private:
  std::string url_;
};

TEST(WorkersAtExitChild, Run) {
  if (qgetenv(kChildVariable).isEmpty()) GTEST_SKIP() << "runs only as the child process";
  QuorApi::GlobalInit();
  // More tasks at once than OS threads are kept idle: the surplus OS
  // threads end with their loops, the others wait idle for the next loop.
  auto group = std::make_shared<TogetherTask::Group>();
  group->size = static_cast<int>(Thread::kMaxIdleOsThreads) + 2;
  std::vector<std::weak_ptr<Task>> tasks;
  for (int i = 0; i < group->size; ++i) tasks.push_back(StartTask<TogetherTask>(group));
  ASSERT_TRUE(testutil::WaitUntil([&] {
    for (const auto& task : tasks)
      if (!task.expired()) return false;
    return true;
  }));
  // A transfer still waiting for its reply when the program ends.
  int port = 0;
  const int listener = servertest::BoundLoopbackSocket(&port);
  ASSERT_EQ(listen(listener, 4), 0);
  StartTask<UnansweredTask>("http://127.0.0.1:" + std::to_string(port) + "/x/never");
  pollfd wanted{listener, POLLIN, 0};
  ASSERT_EQ(poll(&wanted, 1, 20000), 1);
  const int peer = accept(listener, nullptr, nullptr);  // open, silent, to the end
  ASSERT_GE(peer, 0);
  std::printf("markers %d\n", g_markers.load());
  std::fflush(stdout);
}

TEST(WorkersAtExitTest, EveryWorkerHasEndedWhenTheProgramEnds) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildVariable, "1");
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=WorkersAtExitChild.Run")});
  ASSERT_TRUE(testutil::WaitEnded(child));
  const std::string output = child.readAllStandardOutput().toStdString();
  const std::size_t at = output.find("markers ");
  ASSERT_NE(at, std::string::npos) << output;
  const int markers = std::stoi(output.substr(at + 8));
  EXPECT_GE(markers, static_cast<int>(Thread::kMaxIdleOsThreads) + 2);
  int ended = 0;
  for (std::size_t from = 0; (from = output.find("worker ended\n", from)) != std::string::npos;
       ++from)
    ++ended;
  // The unanswered transfer was ended at once, and the program waited for
  // every OS thread's end.
  EXPECT_EQ(ended, markers) << output;
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

}  // namespace
