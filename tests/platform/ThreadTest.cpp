#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

TEST(Thread, DelayedTasksPostedWhileTheLoopWaitsForOne) {
  // The loop waits for the due time of its first delayed task while the
  // queue grows (and moves its storage) under it.
  Thread thread("Due_Thread");
  thread.Start();
  std::atomic<int> ran{0};
  thread.PostDelayedTask([&] { ran += 100; }, milliseconds(60000));
  WaitableEvent waiting;
  thread.PostTask([&] { waiting.Signal(); });
  ASSERT_TRUE(waiting.TimedWait(milliseconds(5000)));
  for (int i = 0; i < 1000; ++i)
    thread.PostDelayedTask([&] { ran += 100; }, milliseconds(60000 + i));
  thread.PostTask([&] { ++ran; });
  thread.Stop();  // runs the immediate task, drops the delayed ones
  EXPECT_EQ(ran.load(), 1);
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

// The OS thread and its name, as seen by a task on the thread.
struct SeenOnThread {
  pthread_t os_thread{};
  std::string name;
  bool runner_was_clear = false;
};

SeenOnThread RunOnce(const std::string& name) {
  SeenOnThread seen;
  Thread thread(name);
  EXPECT_TRUE(thread.Start());
  WaitableEvent ran;
  thread.PostTask([&] {
    seen.os_thread = pthread_self();
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    seen.name = buffer;
    ran.Signal();
  });
  EXPECT_TRUE(ran.TimedWait(milliseconds(5000)));
  thread.Stop();
  return seen;
}

TEST(Thread, AnEndedLoopsOsThreadRunsTheNextLoopUnderItsOwnName) {
  const SeenOnThread first = RunOnce("First_Thread");
  const std::size_t made = Thread::OsThreadsMadeForTesting();
  const SeenOnThread second = RunOnce("Second_Thread");
  EXPECT_EQ(Thread::OsThreadsMadeForTesting(), made);  // no new OS thread
  EXPECT_TRUE(pthread_equal(first.os_thread, second.os_thread));
  EXPECT_EQ(first.name, "First_Thread");
  EXPECT_EQ(second.name, "Second_Thread");
}

TEST(Thread, NothingOfAnEndedLoopReachesTheNextOnTheSameOsThread) {
  std::weak_ptr<TaskRunner> first_runner;
  pthread_t first_os{};
  {
    Thread first("Kept_Thread");
    first.Start();
    WaitableEvent ran;
    first.PostTask([&] {
      first_os = pthread_self();
      first_runner = TaskRunner::Current();
      ran.Signal();
    });
    ASSERT_TRUE(ran.TimedWait(milliseconds(5000)));
    first.Stop();
    // Its loop has ended: it no longer claims the OS thread it ran on.
    EXPECT_FALSE(first.RunsTasksOnCurrentThread());
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(first.PostTask([] {}));
  }
  EXPECT_TRUE(testutil::WaitUntil([&] { return first_runner.expired(); }, milliseconds(5000)));
  Thread second("Kept_Thread");
  second.Start();
  WaitableEvent ran;
  bool same_os = false;
  bool own_runner = false;
  second.PostTask([&] {
    same_os = pthread_equal(first_os, pthread_self());
    own_runner = TaskRunner::Current() == second.task_runner();
    ran.Signal();
  });
  ASSERT_TRUE(ran.TimedWait(milliseconds(5000)));
  second.Stop();
  EXPECT_TRUE(same_os);
  EXPECT_TRUE(own_runner);
}

// Runs surplus more loops at once than OS threads are kept and lets them
// end; true once the kept number of OS threads waits idle.
bool RunMoreLoopsThanAreKept(int surplus, const std::string& name) {
  const int loops = static_cast<int>(Thread::kMaxIdleOsThreads) + surplus;
  WaitableEvent release;
  std::atomic<int> started{0};
  std::vector<std::unique_ptr<Thread>> threads;  // ended before release goes
  for (int i = 0; i < loops; ++i) {
    threads.push_back(std::make_unique<Thread>(name));
    if (!threads.back()->Start()) return false;
    threads.back()->PostTask([&] {
      ++started;
      release.TimedWait(milliseconds(5000));
    });
  }
  const bool all_started =
      testutil::WaitUntil([&] { return started.load() == loops; }, milliseconds(5000));
  release.Signal();
  threads.clear();  // each waits for its loop's end
  return all_started &&
         testutil::WaitUntil(
             [] { return Thread::IdleOsThreadsForTesting() == Thread::kMaxIdleOsThreads; },
             milliseconds(5000));
}

TEST(Thread, AtMostTheKeptNumberOfOsThreadsWaitIdle) {
  // More loops at once than are kept: the surplus OS threads end with them.
  EXPECT_TRUE(RunMoreLoopsThanAreKept(4, "Many_Thread"));
  EXPECT_EQ(Thread::IdleOsThreadsForTesting(), Thread::kMaxIdleOsThreads);
}

// A loop started while a handler runs on behalf of a task that waits for it
// (Thread::HandOffScope). The test's thread plays the handler; the sender is
// a Thread whose task waits until the "handler" is done.
class HandOffTest : public ::testing::Test {
 protected:
  void TearDown() override { Thread::SetHandOffWaitForTesting(Thread::kHandOffWait); }

  // Starts the sender's task: it tells its OS thread, waits for the handler,
  // then runs after_handler and returns.
  void StartSender(std::function<void()> after_handler) {
    ASSERT_TRUE(sender_.Start());
    sender_.PostTask([this, after_handler] {
      sender_os_ = pthread_self();
      sender_token_ = Thread::CurrentOsThread();
      at_handler_.Signal();
      handled_.TimedWait(milliseconds(20000));
      after_handler();
    });
    ASSERT_TRUE(at_handler_.TimedWait(milliseconds(5000)));
    ASSERT_NE(sender_token_, nullptr);
  }

  // Starts a loop whose one task tells where it ran and signals ran.
  static void StartRecorder(Thread* thread, pthread_t* os, WaitableEvent* ran) {
    ASSERT_TRUE(thread->Start());
    thread->PostTask([os, ran] {
      *os = pthread_self();
      ran->Signal();
    });
  }

  // As a handler does: starts the recorder's loop for the sender, asks the
  // sender to end, and returns.
  void HandOverARecorderAndEndTheSender(Thread* next, pthread_t* os, WaitableEvent* ran) {
    {
      Thread::HandOffScope scope(sender_token_);
      StartRecorder(next, os, ran);
      sender_.StopSoon();
    }
    handled_.Signal();
  }

  Thread sender_{"Sender_Thread"};
  pthread_t sender_os_{};
  Thread::OsThread* sender_token_ = nullptr;
  WaitableEvent at_handler_;
  WaitableEvent handled_;
};

TEST_F(HandOffTest, TheLoopRunsOnTheSendersOsThreadOnceItsLoopHasEnded) {
  Thread::SetHandOffWaitForTesting(std::chrono::minutes(1));  // never the watcher here
  StartSender([] {});
  Thread next("Next_Thread");
  pthread_t next_os{};
  WaitableEvent ran;
  {
    Thread::HandOffScope scope(sender_token_);
    StartRecorder(&next, &next_os, &ran);
    sender_.StopSoon();  // as a receiver does with its task
  }
  EXPECT_FALSE(ran.IsSignaled());  // kept while the sender waits
  handled_.Signal();
  ASSERT_TRUE(ran.TimedWait(milliseconds(5000)));
  EXPECT_TRUE(pthread_equal(next_os, sender_os_));
  next.Stop();
  sender_.Stop();
}

TEST_F(HandOffTest, WhenTheSendersLoopGoesOnTheLoopStartsElsewhere) {
  Thread::SetHandOffWaitForTesting(std::chrono::minutes(1));
  StartSender([] {});
  WaitableEvent second_task_ran;
  Thread next("Next_Thread");
  pthread_t next_os{};
  WaitableEvent ran;
  {
    Thread::HandOffScope scope(sender_token_);
    StartRecorder(&next, &next_os, &ran);
  }
  // The sender's loop has another task, which waits for the handed loop.
  sender_.PostTask([&] { second_task_ran.Signal(); });
  sender_.PostTask([&] { ran.TimedWait(milliseconds(20000)); });
  handled_.Signal();
  ASSERT_TRUE(ran.TimedWait(milliseconds(5000)));
  EXPECT_FALSE(pthread_equal(next_os, sender_os_));
  // The handed loop is let go before the sender's next task runs, so it may
  // run first.
  EXPECT_TRUE(second_task_ran.TimedWait(milliseconds(5000)));
  next.Stop();
  sender_.Stop();
}

TEST_F(HandOffTest, ATaskWorkingOnAfterItsMessageDoesNotHoldTheLoopBack) {
  // The sender's task waits for the handed loop's work after the handler:
  // the watcher starts the loop elsewhere once it waited (here at once).
  Thread::SetHandOffWaitForTesting(milliseconds(0));
  WaitableEvent ran;
  std::atomic<bool> sender_saw_it{false};
  StartSender([&] { sender_saw_it = ran.TimedWait(milliseconds(20000)); });
  Thread next("Next_Thread");
  pthread_t next_os{};
  HandOverARecorderAndEndTheSender(&next, &next_os, &ran);
  ASSERT_TRUE(ran.TimedWait(milliseconds(5000)));
  EXPECT_FALSE(pthread_equal(next_os, sender_os_));
  sender_.Stop();
  EXPECT_TRUE(sender_saw_it.load());
  next.Stop();
}

TEST_F(HandOffTest, OnlyTheFirstLoopGivenATaskIsHandedOver) {
  Thread::SetHandOffWaitForTesting(std::chrono::minutes(1));
  StartSender([] {});
  Thread first("First_Thread");
  Thread second("Second_Thread");
  pthread_t first_os{};
  pthread_t second_os{};
  WaitableEvent first_ran;
  WaitableEvent second_ran;
  {
    Thread::HandOffScope scope(sender_token_);
    // Started and stopped without a task: not handed over, Stop returns
    // while the sender still waits.
    Thread stopped("Stopped_Thread");
    ASSERT_TRUE(stopped.Start());
    stopped.Stop();
    StartRecorder(&first, &first_os, &first_ran);
    StartRecorder(&second, &second_os, &second_ran);
    // The second runs at once on another OS thread.
    ASSERT_TRUE(second_ran.TimedWait(milliseconds(5000)));
    EXPECT_FALSE(first_ran.IsSignaled());
    sender_.StopSoon();
  }
  handled_.Signal();
  ASSERT_TRUE(first_ran.TimedWait(milliseconds(5000)));
  EXPECT_TRUE(pthread_equal(first_os, sender_os_));
  EXPECT_FALSE(pthread_equal(second_os, sender_os_));
  first.Stop();
  second.Stop();
  sender_.Stop();
}

TEST_F(HandOffTest, AnOsThreadTheWatcherWokeMayEndWithItsLoop) {
  // The watcher starts the kept loop on an idle OS thread, which later ends
  // with that loop (more OS threads idle than are kept). Nothing the watcher
  // does to that thread may come after its end (a sanitizer build reports
  // it).
  Thread::SetHandOffWaitForTesting(milliseconds(0));
  {
    // Two OS threads wait idle: one for the sender, one the watcher wakes.
    WaitableEvent both;
    std::atomic<int> running{0};
    Thread first("Idle_Thread");
    Thread second("Idle_Thread");
    for (Thread* thread : {&first, &second}) {
      ASSERT_TRUE(thread->Start());
      thread->PostTask([&] {
        if (++running == 2) both.Signal();
        both.TimedWait(milliseconds(5000));
      });
    }
    ASSERT_TRUE(both.TimedWait(milliseconds(5000)));
  }
  WaitableEvent ran;
  StartSender([&] { ran.TimedWait(milliseconds(20000)); });
  Thread next("Next_Thread");
  pthread_t next_os{};
  HandOverARecorderAndEndTheSender(&next, &next_os, &ran);
  ASSERT_TRUE(ran.TimedWait(milliseconds(5000)));
  sender_.Stop();
  // More loops at once than are kept: once they have ended, every kept OS
  // thread is idle, and the one running next ends with it.
  ASSERT_TRUE(RunMoreLoopsThanAreKept(2, "Other_Thread"));
  const std::size_t made = Thread::OsThreadsMadeForTesting();
  next.Stop();
  // Its OS thread ended rather than waiting idle.
  EXPECT_EQ(Thread::IdleOsThreadsForTesting(), Thread::kMaxIdleOsThreads);
  EXPECT_EQ(Thread::OsThreadsMadeForTesting(), made);
}

// How many threads of this process bear the name now.
int ThreadsNamed(const std::string& name) {
  int count = 0;
  QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed().toStdString() == name) ++count;
  }
  return count;
}

// Starts the thread with a task that runs until `release` (at most 20 s);
// true once it runs.
bool StartHeld(Thread& thread, WaitableEvent& release) {
  if (!thread.Start()) return false;
  WaitableEvent running;
  thread.PostTask([&running, &release] {
    running.Signal();
    release.TimedWait(milliseconds(20000));
  });
  return running.TimedWait(milliseconds(5000));
}

// At the end of a program: the idle OS threads end, and so does one whose
// loop ends while the end is waited for; each has ended (been joined) by
// the time the call returns. Loops started afterwards still run.
TEST(Thread, EndOsThreadsEndsTheIdleOnesAndOneWhoseLoopEndsMeanwhile) {
  RunOnce("Ended_Thread");  // its OS thread waits idle, named so
  ASSERT_EQ(ThreadsNamed("Ended_Thread"), 1);
  Thread busy("Busy_Thread");
  WaitableEvent release;
  ASSERT_TRUE(StartHeld(busy, release));
  busy.StopSoon();
  // The loop is let go once the end has begun (no OS thread waits idle).
  std::thread releaser([&] {
    for (int i = 0; i < 20000 && Thread::IdleOsThreadsForTesting() != 0; ++i)
      std::this_thread::sleep_for(milliseconds(1));
    release.Signal();
  });
  EXPECT_TRUE(Thread::EndOsThreads(milliseconds(20000)));
  releaser.join();
  EXPECT_EQ(ThreadsNamed("Ended_Thread"), 0);
  EXPECT_EQ(ThreadsNamed("Busy_Thread"), 0);
  EXPECT_EQ(Thread::IdleOsThreadsForTesting(), 0u);
  busy.Stop();
  EXPECT_EQ(RunOnce("After_Thread").name, "After_Thread");
}

TEST(Thread, EndOsThreadsLeavesALoopGoingOnPastTheTimeRunning) {
  Thread going("Going_Thread");
  WaitableEvent release;
  ASSERT_TRUE(StartHeld(going, release));
  EXPECT_FALSE(Thread::EndOsThreads(milliseconds(0)));
  EXPECT_EQ(ThreadsNamed("Going_Thread"), 1);
  std::atomic<bool> later{false};
  EXPECT_TRUE(going.PostTask([&] { later = true; }));
  release.Signal();
  going.Stop();
  EXPECT_TRUE(later.load());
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
