#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/GuiTaskRunner.h"
#include "platform/Thread.h"
#include "platform/WaitableEvent.h"
#include "platform/WorkerPool.h"
#include "support/TestUtil.h"

namespace {

using std::chrono::milliseconds;

TEST(Thread, RunsPostedTasksInOrderThenStops) {
  Thread thread("Order_Thread");
  ASSERT_TRUE(thread.Start());
  std::vector<int> order;
  for (int i = 0; i < 100; ++i) thread.PostTask([&order, i] { order.push_back(i); });
  thread.Stop();  // runs what was posted first
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(thread.PostTask([] {}));
}

TEST(Thread, DelayedTasksRunByDueTimeAfterImmediateOnes) {
  Thread thread("Delay_Thread");
  thread.Start();
  std::mutex m;
  std::vector<std::string> order;
  WaitableEvent done;
  auto add = [&](const char* what) {
    std::lock_guard<std::mutex> g(m);
    order.push_back(what);
  };
  thread.PostDelayedTask([&] { add("late"); done.Signal(); }, milliseconds(40));
  thread.PostDelayedTask([&] { add("early"); }, milliseconds(10));
  thread.PostTask([&] { add("now"); });
  ASSERT_TRUE(done.TimedWait(milliseconds(5000)));
  thread.Stop();
  EXPECT_EQ(order, (std::vector<std::string>{"now", "early", "late"}));
}

TEST(Thread, ReplyRunsOnTheOriginThread) {
  Thread worker("Worker_Thread");
  worker.Start();
  std::atomic<bool> task_on_worker{false};
  std::atomic<bool> reply_on_gui{false};
  std::atomic<bool> replied{false};
  worker.PostTaskAndReply([&] { task_on_worker = worker.RunsTasksOnCurrentThread(); },
                          [&] {
                            reply_on_gui = QThread::currentThread() == qApp->thread();
                            replied = true;
                          });
  ASSERT_TRUE(testutil::WaitUntil([&] { return replied.load(); }));
  EXPECT_TRUE(task_on_worker);
  EXPECT_TRUE(reply_on_gui);
  worker.Stop();
}

TEST(Thread, HandleDestroyedByItsOwnTaskLetsTheLoopEnd) {
  auto* thread = new Thread("Self_Thread");
  thread->Start();
  WaitableEvent destroyed;
  std::weak_ptr<TaskRunner> runner = thread->task_runner();
  thread->PostTask([thread, &destroyed] {
    delete thread;
    destroyed.Signal();
  });
  ASSERT_TRUE(destroyed.TimedWait(milliseconds(5000)));
  // The loop ends by itself and lets go of its state.
  EXPECT_TRUE(testutil::WaitUntil([&] { return runner.expired(); }, milliseconds(5000)));
}

TEST(Thread, StopSoonEndsOnceNoImmediateWorkIsLeft) {
  Thread thread("Soon_Thread");
  thread.Start();
  std::atomic<int> ran{0};
  thread.PostTask([&] { ++ran; });
  thread.PostDelayedTask([&] { ran += 100; }, milliseconds(60000));  // never waited for
  thread.StopSoon();
  thread.Stop();
  EXPECT_EQ(ran.load(), 1);
}

TEST(WorkerPool, ShutdownWaitsForEveryPostedTask) {
  WorkerPool pool("upload_v_block", 4);
  std::atomic<int> finished{0};
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(pool.PostTask([&] {
      std::this_thread::sleep_for(milliseconds(2));
      ++finished;
    }));
  }
  pool.Shutdown();
  EXPECT_EQ(finished.load(), 40);
  EXPECT_EQ(pool.PendingCount(), 0u);
  EXPECT_FALSE(pool.PostTask([&] { ++finished; }));
  pool.Shutdown();  // a second call is harmless
  EXPECT_EQ(finished.load(), 40);
}

TEST(WorkerPool, RunsTasksInParallelUpToItsSize) {
  WorkerPool pool("pool", 3);
  std::atomic<int> running{0}, peak{0};
  WaitableEvent release;
  for (int i = 0; i < 6; ++i) {
    pool.PostTask([&] {
      int now = ++running;
      int seen = peak.load();
      while (now > seen && !peak.compare_exchange_weak(seen, now)) {
      }
      release.TimedWait(milliseconds(2000));
      --running;
    });
  }
  ASSERT_TRUE(testutil::WaitUntil([&] { return peak.load() == 3; }, milliseconds(5000)));
  release.Signal();
  pool.Shutdown();
  EXPECT_EQ(peak.load(), 3);
}

TEST(WaitableEvent, AutomaticResetWakesOnce) {
  WaitableEvent event(WaitableEvent::ResetPolicy::AUTOMATIC);
  event.Signal();
  EXPECT_TRUE(event.TimedWait(milliseconds(0)));
  EXPECT_FALSE(event.TimedWait(milliseconds(0)));
  WaitableEvent manual;
  manual.Signal();
  EXPECT_TRUE(manual.TimedWait(milliseconds(0)));
  EXPECT_TRUE(manual.IsSignaled());
  manual.Reset();
  EXPECT_FALSE(manual.IsSignaled());
}

}  // namespace
