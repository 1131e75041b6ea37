#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <sched.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/CpuPlacement.h"
#include "platform/Thread.h"
#include "platform/WaitableEvent.h"
#include "platform/WorkerPool.h"

namespace {

using Cpus = std::set<int>;

Cpus CpusOfThisThread() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
  Cpus cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.insert(cpu);
  }
  return cpus;
}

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

Cpus CpusOf(Thread& thread) {
  Cpus cpus;
  WaitableEvent done;
  thread.PostTask([&] {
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
    CpuPlacement::ResetForTesting();
    RunOnlyOn(all_);
  }

  Cpus all_;
};

TEST_F(CpuPlacementTest, TheGuiThreadStaysOnOneOfItsCpusAndTaskLoopsJoinIt) {
  Thread before("Before_Thread");  // its OS thread is kept from before
  ASSERT_TRUE(before.Start());
  EXPECT_EQ(CpusOf(before), all_);
  before.Stop();

  CpuPlacement::KeepGuiThreadOnItsCpu();
  const int gui = CpuPlacement::GuiCpu();
  ASSERT_TRUE(all_.count(gui));
  EXPECT_EQ(CpusOfThisThread(), Cpus{gui});
  CpuPlacement::KeepGuiThreadOnItsCpu();  // once only
  EXPECT_EQ(CpuPlacement::GuiCpu(), gui);

  // Loops on OS threads kept from before and on new ones alike.
  std::vector<std::unique_ptr<Thread>> threads;
  for (int i = 0; i < 12; ++i) {
    threads.push_back(std::make_unique<Thread>("Task_Thread"));
    ASSERT_TRUE(threads.back()->Start());
  }
  for (auto& thread : threads) EXPECT_EQ(CpusOf(*thread), Cpus{gui});

  // Block uploads run on every CPU.
  WorkerPool pool("upload_v_block", 2);
  Cpus worker;
  WaitableEvent done;
  pool.PostTask([&] {
    worker = CpusOfThisThread();
    done.Signal();
  });
  done.Wait();
  EXPECT_EQ(worker, all_);
  for (auto& thread : threads) thread->Stop();

  // Let go: the next loops run anywhere again.
  CpuPlacement::ResetForTesting();
  EXPECT_EQ(CpusOfThisThread(), all_);
  Thread after("After_Thread");
  ASSERT_TRUE(after.Start());
  EXPECT_EQ(CpusOf(after), all_);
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

TEST_F(CpuPlacementTest, NothingIsKeptOnAProcessOfOneCpu) {
  CpuPlacement::UseAllCpus();  // before anything is kept: no change
  EXPECT_EQ(CpusOfThisThread(), all_);
  RunOnlyOn({*all_.rbegin()});
  CpuPlacement::KeepGuiThreadOnItsCpu();
  EXPECT_EQ(CpuPlacement::GuiCpu(), -1);
  EXPECT_EQ(CpusOfThisThread(), Cpus{*all_.rbegin()});
}

}  // namespace
