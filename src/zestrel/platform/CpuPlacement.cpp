#include "platform/CpuPlacement.h"

#include <QSemaphore>
#include <QThreadPool>

#include <sched.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::mutex g_mutex;
cpu_set_t g_all;  // what the process could use when the GUI thread was kept
bool g_have_all = false;
std::atomic<int> g_gui_cpu{-1};
// Changes each time a CPU is kept or let go (0: never).
std::atomic<unsigned> g_generation{0};
// The global pool's expiry time before its threads were kept.
int g_pool_expiry = 30000;

bool Apply(const cpu_set_t& set) { return sched_setaffinity(0, sizeof(set), &set) == 0; }

cpu_set_t OnlyCpu(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return one;
}

bool AllCpus(cpu_set_t* all) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (!g_have_all) return false;
  *all = g_all;
  return true;
}

// Qt spreads a large picture's conversion and smooth scaling over the
// threads of its global pool, which also runs our jobs there. A thread starts
// on its creator's CPUs, and the pool makes its threads (and makes expired
// ones anew) on the thread that hands it work, mostly the GUI thread: made
// once the GUI thread is kept, all of them would share its CPU and a
// picture's parts would be scaled one after the other. So the pool's threads
// are made before, and never expire. The pool makes a thread for each job
// while none of its threads is free, and these jobs hold theirs until all
// are handed over.
void MakeGlobalPoolThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  g_pool_expiry = pool->expiryTimeout();
  pool->setExpiryTimeout(-1);
  auto go = std::make_shared<QSemaphore>();
  const int count = pool->maxThreadCount();
  for (int i = 0; i < count; ++i) pool->start([go] { go->acquire(); });
  go->release(count);
}

}  // namespace

void CpuPlacement::KeepGuiThreadOnItsCpu() {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (g_gui_cpu.load() >= 0) return;
  cpu_set_t all;
  CPU_ZERO(&all);
  if (sched_getaffinity(0, sizeof(all), &all) != 0 || CPU_COUNT(&all) < 2) return;
  const int cpu = sched_getcpu();
  if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &all)) return;
  MakeGlobalPoolThreads();
  if (!Apply(OnlyCpu(cpu))) {
    QThreadPool::globalInstance()->setExpiryTimeout(g_pool_expiry);
    return;
  }
  g_all = all;
  g_have_all = true;
  g_gui_cpu.store(cpu);
  g_generation.fetch_add(1);
}

void CpuPlacement::PlaceLoopThread(bool beside_gui, LoopThreadPlace* place) {
  const unsigned generation = g_generation.load();
  const int cpu = g_gui_cpu.load();
  beside_gui = beside_gui && cpu >= 0;
  if (place->generation == generation && place->beside_gui == beside_gui) return;
  place->generation = generation;
  place->beside_gui = beside_gui;
  // A CPU taken offline since it was kept: the thread runs where it may.
  if (beside_gui) Apply(OnlyCpu(cpu));
  else UseAllCpus();  // made by the GUI thread, a thread starts on its CPU
}

void CpuPlacement::UseAllCpus() {
  cpu_set_t all;
  if (AllCpus(&all)) Apply(all);
}

CpuPlacement::AllCpusScope::AllCpusScope() : widened_(false) {
  const int cpu = g_gui_cpu.load();
  if (cpu < 0) return;
  cpu_set_t mine;
  CPU_ZERO(&mine);
  if (sched_getaffinity(0, sizeof(mine), &mine) != 0 || CPU_COUNT(&mine) != 1 ||
      !CPU_ISSET(cpu, &mine))
    return;  // not a thread kept on the GUI thread's CPU
  UseAllCpus();
  widened_ = true;
}

CpuPlacement::AllCpusScope::~AllCpusScope() {
  const int cpu = g_gui_cpu.load();
  if (widened_ && cpu >= 0) Apply(OnlyCpu(cpu));
}

int CpuPlacement::GuiCpu() { return g_gui_cpu.load(); }

void CpuPlacement::ResetForTesting() {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (g_gui_cpu.load() < 0) return;
  Apply(g_all);
  QThreadPool::globalInstance()->setExpiryTimeout(g_pool_expiry);
  g_gui_cpu.store(-1);
  g_generation.fetch_add(1);
}
