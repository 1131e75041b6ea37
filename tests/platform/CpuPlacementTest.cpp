#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSemaphore>
#include <QStringList>
#include <QThreadPool>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/CpuPlacement.h"
#include "platform/Thread.h"
#include "platform/WaitableEvent.h"
#include "platform/WorkerPool.h"

namespace {

using Cpus = std::set<int>;

// The CPUs of the thread with this id (0: the calling one); none when it
// has ended.
Cpus CpusOfThread(pid_t id) {
  cpu_set_t set;
  CPU_ZERO(&set);
  Cpus cpus;
  if (sched_getaffinity(id, sizeof(set), &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.insert(cpu);
  }
  return cpus;
}

Cpus CpusOfThisThread() { return CpusOfThread(0); }

void RunOnlyOn(const Cpus& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
}

// The CPUs a child process started here runs on, as its kernel lists them
// ("0-3,6").
Cpus CpusOfAChild() {
  QProcess child;
  child.start(QStringLiteral("/bin/sh"),
              QStringList{QStringLiteral("-c"),
                          QStringLiteral("sed -n 's/^Cpus_allowed_list:\\s*//p' /proc/self/status")});
  EXPECT_TRUE(child.waitForFinished(30000));
  Cpus cpus;
  for (const QByteArray& range : child.readAllStandardOutput().trimmed().split(',')) {
    const QList<QByteArray> ends = range.split('-');
    const int first = ends.front().toInt();
    const int last = ends.back().toInt();
    for (int cpu = first; cpu <= last; ++cpu) cpus.insert(cpu);
  }
  return cpus;
}

// The CPUs of each of the process's threads named name.
std::vector<Cpus> CpusOfThreadsNamed(const QByteArray& name) {
  std::vector<Cpus> found;
  const QString tasks = QStringLiteral("/proc/self/task/");
  for (const QString& id : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks + id + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) continue;
    const Cpus cpus = CpusOfThread(id.toInt());
    if (cpus.empty()) continue;  // ended meanwhile
    found.push_back(cpus);
  }
  return found;
}

// Where a task posted to a Thread or a WorkerPool runs.
template <typename Runner>
Cpus CpusOf(Runner& runner) {
  Cpus cpus;
  WaitableEvent done;
  runner.PostTask([&] {
    cpus = CpusOfThisThread();
    done.Signal();
  });
  done.Wait();
  return cpus;
}

// The test's thread plays the GUI thread.
class CpuPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    all_ = CpusOfThisThread();
    if (all_.size() < 2) GTEST_SKIP() << "the tests may use one CPU only";
  }
  void TearDown() override {
    Thread::SetHandOffWaitForTesting(Thread::kHandOffWait);
    CpuPlacement::ResetForTesting();
    RunOnlyOn(all_);
  }

  Cpus all_;
};

TEST_F(CpuPlacementTest, TheGuiThreadStaysOnOneOfItsCpus) {
  CpuPlacement::KeepGuiThreadOnItsCpu();
  const int gui = CpuPlacement::GuiCpu();
  ASSERT_TRUE(all_.count(gui));
  EXPECT_EQ(CpusOfThisThread(), Cpus{gui});
  CpuPlacement::KeepGuiThreadOnItsCpu();  // once only
  EXPECT_EQ(CpuPlacement::GuiCpu(), gui);
  CpuPlacement::ResetForTesting();
  EXPECT_EQ(CpusOfThisThread(), all_);
}

// A loop started by a handler on the test's thread (the GUI thread) on
// behalf of a sender task that waits for it, as a request task's message
// handler starts the next request.
struct Chain {
  Cpus next_cpus;  // where the started loop ran
  pthread_t sender_os{};
  pthread_t next_os{};
};

Chain RunAChain(bool next_is_a_task) {
  Chain chain;
  Thread sender("Task_Thread");
  sender.KeepChainsBesideGuiThread();
  Thread::OsThread* token = nullptr;
  WaitableEvent at_handler, handled, ran;
  EXPECT_TRUE(sender.Start());
  sender.PostTask([&] {
    chain.sender_os = pthread_self();
    token = Thread::CurrentOsThread();
    at_handler.Signal();
    handled.Wait();
  });
  at_handler.Wait();
  Thread next(next_is_a_task ? "Task_Thread" : "Work_Thread");
  if (next_is_a_task) next.KeepChainsBesideGuiThread();
  {
    Thread::HandOffScope scope(token);
    EXPECT_TRUE(next.Start());
    next.PostTask([&] {
      chain.next_os = pthread_self();
      chain.next_cpus = CpusOfThisThread();
      ran.Signal();
    });
    sender.StopSoon();
  }
  handled.Signal();
  ran.Wait();
  next.Stop();
  sender.Stop();
  return chain;
}

TEST_F(CpuPlacementTest, ARequestTaskStartedByAnotherOnesHandlerRunsOnTheGuiThreadsCpu) {
  Thread::SetHandOffWaitForTesting(std::chrono::minutes(1));  // never the watcher here
  CpuPlacement::KeepGuiThreadOnItsCpu();
  const Cpus gui{CpuPlacement::GuiCpu()};
  struct Case {
    const char* name;
    bool next_is_a_task;
    bool beside_gui;
  } const cases[] = {
      {"the next request", true, true},
      // The upload engine's threads, started by the login's handler.
      {"another thread", false, false},
      {"the next request again", true, true},
  };
  for (const Case& c : cases) {
    const Chain chain = RunAChain(c.next_is_a_task);
    ASSERT_TRUE(pthread_equal(chain.next_os, chain.sender_os)) << c.name;
    EXPECT_EQ(chain.next_cpus, c.beside_gui ? gui : all_) << c.name;
  }

  // A task started by itself runs anywhere, on the OS thread of the chain
  // just ended as on a new one.
  std::vector<std::unique_ptr<Thread>> tasks;
  for (int i = 0; i < 12; ++i) {
    tasks.push_back(std::make_unique<Thread>("Task_Thread"));
    tasks.back()->KeepChainsBesideGuiThread();
    ASSERT_TRUE(tasks.back()->Start());
  }
  for (auto& task : tasks) EXPECT_EQ(CpusOf(*task), all_);
  for (auto& task : tasks) task->Stop();

  // Block uploads run on every CPU.
  WorkerPool pool("upload_v_block", 2);
  EXPECT_EQ(CpusOf(pool), all_);

  // Let go: a chain runs anywhere too.
  CpuPlacement::ResetForTesting();
  EXPECT_EQ(RunAChain(true).next_cpus, all_);
}

TEST_F(CpuPlacementTest, ProgramsStartedFromTheKeptThreadRunOnAllCpus) {
  CpuPlacement::KeepGuiThreadOnItsCpu();
  const Cpus gui{CpuPlacement::GuiCpu()};
  EXPECT_EQ(CpusOfAChild(), gui);  // what the scope is for
  {
    CpuPlacement::AllCpusScope scope;
    EXPECT_EQ(CpusOfThisThread(), all_);
    EXPECT_EQ(CpusOfAChild(), all_);
  }
  EXPECT_EQ(CpusOfThisThread(), gui);

  // On a thread that is not kept on the CPU the scope changes nothing.
  const int other = *std::find_if(all_.begin(), all_.end(), [&](int cpu) { return !gui.count(cpu); });
  RunOnlyOn({other});
  {
    CpuPlacement::AllCpusScope scope;
    EXPECT_EQ(CpusOfThisThread(), Cpus{other});
  }
  EXPECT_EQ(CpusOfThisThread(), Cpus{other});
}

// Qt scales a large picture in parts on its global pool's threads, which
// the GUI thread makes when it hands them work.
TEST_F(CpuPlacementTest, TheGlobalPoolsThreadsRunOnAllCpus) {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->waitForDone();  // and Qt ends the pool's threads: none from before
  CpuPlacement::KeepGuiThreadOnItsCpu();
  ASSERT_GE(CpuPlacement::GuiCpu(), 0);

  QImage picture(4000, 3000, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  EXPECT_EQ(picture.scaled(900, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).size(),
            QSize(900, 600));
  const std::vector<Cpus> pooled = CpusOfThreadsNamed("Thread (pooled)");
  EXPECT_FALSE(pooled.empty());
  for (const Cpus& cpus : pooled) EXPECT_EQ(cpus, all_);

  // Jobs on every thread the pool may have at once.
  struct Gate {
    QSemaphore started;
    QSemaphore go;
    std::mutex mutex;
    std::vector<Cpus> seen;
  };
  auto gate = std::make_shared<Gate>();
  const int count = pool->maxThreadCount();
  for (int i = 0; i < count; ++i) {
    pool->start([gate] {
      {
        std::lock_guard<std::mutex> guard(gate->mutex);
        gate->seen.push_back(CpusOfThisThread());
      }
      gate->started.release();
      gate->go.acquire();
    });
  }
  ASSERT_TRUE(gate->started.tryAcquire(count, 30000));
  gate->go.release(count);
  pool->waitForDone();
  ASSERT_EQ(gate->seen.size(), static_cast<size_t>(count));
  for (const Cpus& cpus : gate->seen) EXPECT_EQ(cpus, all_);
}

TEST_F(CpuPlacementTest, NothingIsKeptOnAProcessOfOneCpu) {
  CpuPlacement::UseAllCpus();  // before anything is kept: no change
  EXPECT_EQ(CpusOfThisThread(), all_);
  RunOnlyOn({*all_.rbegin()});
  CpuPlacement::KeepGuiThreadOnItsCpu();
  EXPECT_EQ(CpuPlacement::GuiCpu(), -1);
  EXPECT_EQ(CpusOfThisThread(), Cpus{*all_.rbegin()});
}

}  // namespace
