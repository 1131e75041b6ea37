#include "platform/Thread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

namespace {

using Clock = std::chrono::steady_clock;

// What an OS thread needs to run a loop, or to give it up.
struct LoopJob {
  std::function<void()> run;
  std::function<void()> ended;    // after run, once the OS thread is free
  std::function<void()> abandon;  // when no OS thread can be had after all
  std::string name;
  explicit operator bool() const { return static_cast<bool>(run); }
};

}  // namespace

// An OS thread that runs loops one after the other. It ends when more than
// the kept number are idle, or when told to (quit, at the end of the
// process); a kept one waits for its next loop until then. Whoever joins it
// deletes it.
class Thread::OsThread {
 public:
  pthread_t handle{};
  std::mutex mutex;
  std::condition_variable cv;
  LoopJob job;        // the loop to run next
  bool quit = false;  // end instead of waiting for a loop
  // A loop is kept for this thread (HandOffs); read without a lock as a
  // hint, set and cleared under HandOffs' lock.
  std::atomic<bool> has_successor{false};
};

namespace {

using OsThread = Thread::OsThread;

// Never destroyed: kept OS threads may still return to it while the process
// runs its static destructors.
struct OsThreadPool {
  std::mutex mutex;
  std::condition_variable retired_more;  // an OS thread has retired
  std::vector<OsThread*> idle;           // most recently idle last
  std::size_t live = 0;                  // made and not yet joined
  std::vector<OsThread*> retired;        // ended or ending, not yet joined
  bool ending = false;                   // EndOsThreads waits: none goes idle
  std::size_t made = 0;
};

OsThreadPool& Pool() {
  static OsThreadPool* pool = new OsThreadPool;
  return *pool;
}

// The pool's OS thread the calling code runs on (nullptr elsewhere), and the
// OS thread a loop started here now is handed to (Thread::HandOffScope).
thread_local OsThread* t_current = nullptr;
thread_local OsThread* t_hand_off_to = nullptr;

// Joins the retired OS threads that have ended by now; the caller holds the
// pool's lock and deletes what is returned.
std::vector<OsThread*> ReapEndedLocked(OsThreadPool& pool) {
  std::vector<OsThread*> ended;
  for (auto it = pool.retired.begin(); it != pool.retired.end();) {
    if (pthread_tryjoin_np((*it)->handle, nullptr) != 0) {
      ++it;
      continue;
    }
    ended.push_back(*it);
    it = pool.retired.erase(it);
    --pool.live;
  }
  return ended;
}

void DeleteAll(std::vector<OsThread*>& threads) {
  for (OsThread* thread : threads) delete thread;
  threads.clear();
}

void SetName(const std::string& name) {
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());  // the kernel keeps 15
}

bool RunOnOsThread(LoopJob& job, bool may_hand_off);

// Starts job on an idle or new OS thread, or gives it up.
void StartElsewhere(LoopJob& job) {
  if (!RunOnOsThread(job, false) && job.abandon) job.abandon();
}

// Loops kept for the OS thread of a task that waits for its message to be
// handled, started by that handler: the task's loop usually ends right after
// the handler returns, and its OS thread, already awake and with the
// request's state in its caches, runs the kept loop next instead of an idle
// thread being woken for it. When that loop goes on instead, its thread
// starts the kept loop elsewhere: at once when its message has been handled
// and its task is not the loop's last (Thread::ResumeAfterMessage), else
// when the loop takes another task or waits for one; a watcher does so for
// a loop kept longer than the wait (a task working on after its message),
// so no loop waits for another one's work.
class HandOffs {
 public:
  static HandOffs& Get() {
    static HandOffs* hand_offs = new HandOffs;  // the watcher uses it to the end
    return *hand_offs;
  }

  // Keeps job for sender; false (job untouched) when sender has a loop kept
  // already or no watcher could be started.
  bool Offer(OsThread* sender, LoopJob& job) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (sender->has_successor.load()) return false;
    if (!watching_) {
      if (stopping_) return false;  // the watcher ends: nothing is kept now
      try {
        watcher_ = std::thread([this] { Watch(); });
      } catch (const std::system_error&) {
        return false;
      }
      watching_ = true;
    }
    const Clock::time_point due = Clock::now() + wait_;
    kept_.push_back(Kept{sender, due, std::move(job)});
    job = LoopJob();
    sender->has_successor = true;
    offered_ = true;
    if (idle_ || due < next_look_) cv_.notify_one();
    return true;
  }

  // Takes out the loop kept for thread; empty when there is none.
  LoopJob Take(OsThread* thread) {
    LoopJob job;
    if (!thread->has_successor.load(std::memory_order_acquire)) return job;
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->sender != thread) continue;
      job = std::move(it->job);
      kept_.erase(it);
      thread->has_successor = false;
      break;
    }
    return job;
  }

  // Ends the watcher and waits for its end; the loops it kept start
  // elsewhere now. A later offer starts a new one.
  void Stop() {
    std::thread watcher;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (!watcher_.joinable()) return;
      stopping_ = true;
      watcher = std::move(watcher_);
    }
    cv_.notify_one();
    watcher.join();
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = false;
  }

  void SetWait(std::chrono::milliseconds wait) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      wait_ = wait;
      offered_ = true;  // the watcher looks again with the new wait
    }
    cv_.notify_one();
  }

 private:
  struct Kept {
    OsThread* sender;
    Clock::time_point due;
    LoopJob job;
  };

  // Looks when the first kept loop has waited its time, for those kept too
  // long; sleeps until the next offer while none is kept.
  void Watch() {
    SetName("Hand_Off_Watch");
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stopping_) {
        std::vector<LoopJob> kept;
        for (Kept& each : kept_) {
          kept.push_back(std::move(each.job));
          each.sender->has_successor = false;
        }
        kept_.clear();
        watching_ = false;
        lock.unlock();
        for (LoopJob& job : kept) StartElsewhere(job);
        return;
      }
      if (kept_.empty() && !offered_) {
        idle_ = true;
        cv_.wait(lock, [this] { return offered_ || stopping_; });
        idle_ = false;
        continue;
      }
      offered_ = false;
      if (kept_.empty()) continue;
      // A loop kept while the watcher slept for an earlier one is due later
      // than the end of that sleep: the watcher wakes when each is due, not
      // a whole wait after it.
      Clock::time_point first = kept_.front().due;
      for (const Kept& kept : kept_) first = std::min(first, kept.due);
      next_look_ = first;
      cv_.wait_until(lock, first);
      next_look_ = Clock::time_point::max();
      const Clock::time_point now = Clock::now();
      std::vector<LoopJob> late;
      for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->due > now) {
          ++it;
          continue;
        }
        late.push_back(std::move(it->job));
        it->sender->has_successor = false;
        it = kept_.erase(it);
      }
      if (late.empty()) continue;
      lock.unlock();
      for (LoopJob& job : late) StartElsewhere(job);
      late.clear();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Kept> kept_;
  std::chrono::milliseconds wait_ = Thread::kHandOffWait;
  std::thread watcher_;
  bool watching_ = false;  // the watcher thread runs
  bool stopping_ = false;  // Stop waits for the watcher's end
  bool idle_ = false;      // the watcher sleeps until the next offer
  bool offered_ = false;   // an offer came since the watcher last looked
  // When the watcher looks next (max while it does not wait for a loop).
  Clock::time_point next_look_ = Clock::time_point::max();
};

// A loop handed to this OS thread starts elsewhere: the current loop goes on.
void ReleaseSuccessor(OsThread* thread) {
  LoopJob job = HandOffs::Get().Take(thread);
  if (job) StartElsewhere(job);
}

// Tells the pool this OS thread has run its last loop; it may be joined
// (and deleted) from then on.
void Retire(OsThread* self) {
  OsThreadPool& pool = Pool();
  std::vector<OsThread*> ended;
  {
    std::lock_guard<std::mutex> guard(pool.mutex);
    ended = ReapEndedLocked(pool);
    pool.retired.push_back(self);
  }
  pool.retired_more.notify_all();
  DeleteAll(ended);
}

void OsThreadMain(OsThread* self) {
  t_current = self;
  std::string named;
  LoopJob job;
  for (;;) {
    if (!job) {
      std::unique_lock<std::mutex> lock(self->mutex);
      self->cv.wait(lock, [self] { return static_cast<bool>(self->job) || self->quit; });
      if (!self->job) break;  // told to end while idle
      job = std::move(self->job);
      self->job = LoopJob();
    }
    if (job.name != named) {
      SetName(job.name);
      named = job.name;
    }
    job.run();
    std::function<void()> ended = std::move(job.ended);
    job = LoopJob();  // what the loop holds goes before the thread waits again
    // A loop handed to this thread meanwhile runs next, without waiting.
    job = HandOffs::Get().Take(self);
    bool keep = true;
    if (!job) {
      OsThreadPool& pool = Pool();
      std::lock_guard<std::mutex> guard(pool.mutex);
      keep = !pool.ending && pool.idle.size() < Thread::kMaxIdleOsThreads;
      if (keep) pool.idle.push_back(self);
    }
    // Once the loop's end is told, the thread is ready for the next loop:
    // a loop started right after another one's Stop reuses it.
    ended();
    ended = nullptr;
    if (!keep) break;
  }
  Retire(self);  // nothing here may follow: self may be gone
}

void* OsThreadStart(void* self) {
  OsThreadMain(static_cast<OsThread*>(self));
  return nullptr;
}

// Runs job on the OS thread a handler's first loop is handed to, else on an
// idle OS thread, else on a new one; its ended runs once the thread is free
// again (or about to end). False (job untouched) when no thread could be
// made.
bool RunOnOsThread(LoopJob& job, bool may_hand_off) {
  if (may_hand_off && t_hand_off_to) {
    OsThread* sender = t_hand_off_to;
    t_hand_off_to = nullptr;  // the handler's further loops go elsewhere
    if (HandOffs::Get().Offer(sender, job)) return true;
  }
  OsThreadPool& pool = Pool();
  OsThread* thread = nullptr;
  {
    std::lock_guard<std::mutex> guard(pool.mutex);
    if (!pool.idle.empty()) {
      thread = pool.idle.back();
      pool.idle.pop_back();
    }
  }
  if (thread) {
    // Woken under its lock: once the lock is free the thread may run the
    // loop, end with it and delete itself, so nothing here may follow.
    std::lock_guard<std::mutex> guard(thread->mutex);
    thread->job = std::move(job);
    job = LoopJob();
    thread->cv.notify_one();
    return true;
  }
  thread = new OsThread;
  thread->job = std::move(job);
  std::vector<OsThread*> ended;
  bool made = false;
  {
    // Made under the lock: the thread is counted before it can retire.
    std::lock_guard<std::mutex> guard(pool.mutex);
    ended = ReapEndedLocked(pool);
    made = pthread_create(&thread->handle, nullptr, OsThreadStart, thread) == 0;
    if (made) {
      ++pool.live;
      ++pool.made;
    }
  }
  DeleteAll(ended);
  if (made) return true;
  job = std::move(thread->job);
  delete thread;
  return false;
}

}  // namespace

class Thread::Loop : public TaskRunner {
 public:
  bool PostTask(Closure task) override { return PostDelayedTask(std::move(task), {}); }

  bool PostDelayedTask(Closure task, std::chrono::milliseconds delay) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (!accepting_) return false;
      if (delay.count() <= 0) {
        immediate_.push_back(std::move(task));
      } else {
        delayed_.push(Delayed{Clock::now() + delay, next_sequence_++, std::move(task)});
      }
    }
    cv_.notify_one();
    return Engage(true);
  }

  // How the loop gets its OS thread (whether it may be a handler's sender's,
  // see Thread::HandOffScope); Start sets it.
  void SetEngage(std::function<bool(bool)> engage) { engage_ = std::move(engage); }

  // Hands the loop to an OS thread the first time there is something for
  // it to do (a task, or the request to end), so that a thread started and
  // given its first task at once wakes its OS thread once, with the task
  // already queued. False when no OS thread could be had: the loop is then
  // over. A loop engaged to end only is not handed over: whoever stops it
  // may wait for its end.
  bool Engage(bool for_task) {
    std::function<bool(bool)> engage;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (engaged_) return true;
      engaged_ = true;
      engage.swap(engage_);
    }
    if (engage && engage(for_task)) return true;
    Abandon();
    return false;
  }

  // Without an OS thread the loop is over: its tasks are dropped.
  void Abandon() {
    std::deque<Closure> dropped;
    std::priority_queue<Delayed, std::vector<Delayed>, Later> dropped_delayed;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      accepting_ = false;
      dropped.swap(immediate_);
      dropped_delayed.swap(delayed_);
      finished_ = true;
    }
    ended_.notify_all();
  }

  bool RunsTasksOnCurrentThread() const override {
    return std::this_thread::get_id() == id_.load();
  }

  void Run() {
    id_.store(std::this_thread::get_id());
    TaskRunner::SetCurrent(shared_from_this());
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // Move due delayed tasks behind the immediate ones.
      auto now = Clock::now();
      while (!delayed_.empty() && delayed_.top().when <= now) {
        immediate_.push_back(std::move(const_cast<Delayed&>(delayed_.top()).task));
        delayed_.pop();
      }
      if (immediate_.empty() && quit_) break;
      if (t_current && t_current->has_successor.load(std::memory_order_relaxed)) {
        lock.unlock();
        ReleaseSuccessor(t_current);  // this loop goes on
        lock.lock();
        continue;
      }
      if (!immediate_.empty()) {
        Closure task = std::move(immediate_.front());
        immediate_.pop_front();
        lock.unlock();
        task();
        task = nullptr;  // release what the closure holds before taking the lock
        lock.lock();
        continue;
      }
      if (delayed_.empty()) {
        cv_.wait(lock);
      } else {
        // A copy: while the lock is released a task posted from another
        // thread may move the queue's storage under a reference.
        const Clock::time_point due = delayed_.top().when;
        cv_.wait_until(lock, due);
      }
    }
    accepting_ = false;
    std::priority_queue<Delayed, std::vector<Delayed>, Later> dropped;
    dropped.swap(delayed_);
    lock.unlock();
    TaskRunner::SetCurrent(nullptr);
    id_.store(std::thread::id());
  }

  // The loop ends once the running task returns: asked to end, no other
  // task waiting.
  bool EndsAfterThisTask() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return quit_ && immediate_.empty();
  }

  // Told by the OS thread once Run has returned and the thread is free.
  void MarkEnded() {
    std::lock_guard<std::mutex> guard(mutex_);
    finished_ = true;
    ended_.notify_all();
  }

  // Waits until Run has returned.
  void WaitEnded() {
    std::unique_lock<std::mutex> lock(mutex_);
    ended_.wait(lock, [this] { return finished_; });
  }

  // Run has not returned yet (or not begun).
  bool Ended() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return finished_;
  }

  void Quit() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      quit_ = true;
    }
    cv_.notify_one();
    Engage(false);
  }

  void MarkStarted() {
    std::lock_guard<std::mutex> guard(mutex_);
    accepting_ = true;
    quit_ = false;
  }

  bool Accepting() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return accepting_ && !quit_;
  }

 private:
  struct Delayed {
    Clock::time_point when;
    unsigned long long sequence;
    Closure task;
  };
  struct Later {
    bool operator()(const Delayed& a, const Delayed& b) const {
      return a.when != b.when ? a.when > b.when : a.sequence > b.sequence;
    }
  };

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable ended_;
  bool finished_ = false;
  bool engaged_ = false;
  std::function<bool(bool)> engage_;
  std::deque<Closure> immediate_;
  std::priority_queue<Delayed, std::vector<Delayed>, Later> delayed_;
  unsigned long long next_sequence_ = 0;
  bool accepting_ = false;
  bool quit_ = false;
  std::atomic<std::thread::id> id_{};
};

Thread::Thread(std::string name) : name_(std::move(name)) {}

Thread::~Thread() {
  if (!loop_) return;
  if (loop_->RunsTasksOnCurrentThread()) {
    // Destroyed by one of its own tasks: let the loop finish by itself.
    loop_->Quit();
  } else {
    Stop();
  }
}

bool Thread::Start() {
  if (loop_ && !loop_->Ended()) return true;
  auto loop = std::make_shared<Loop>();
  loop->MarkStarted();
  // The loop holds itself only through the OS thread's closures, never
  // through its own engage function.
  std::weak_ptr<Loop> weak = loop;
  const std::string name = name_;
  loop->SetEngage([weak, name](bool may_hand_off) {
    std::shared_ptr<Loop> self = weak.lock();
    if (!self) return false;
    LoopJob job{[self] { self->Run(); }, [self] { self->MarkEnded(); }, [self] { self->Abandon(); },
                name};
    return RunOnOsThread(job, may_hand_off);
  });
  loop_ = std::move(loop);
  return true;
}

void Thread::Stop() {
  if (!loop_) return;
  loop_->Quit();
  if (loop_->RunsTasksOnCurrentThread()) return;
  loop_->WaitEnded();
}

void Thread::StopSoon() {
  if (loop_) loop_->Quit();
}

bool Thread::IsRunning() const { return loop_ && !loop_->Ended() && loop_->Accepting(); }

bool Thread::PostTask(Closure task) { return loop_ && loop_->PostTask(std::move(task)); }

bool Thread::PostDelayedTask(Closure task, std::chrono::milliseconds delay) {
  return loop_ && loop_->PostDelayedTask(std::move(task), delay);
}

bool Thread::PostTaskAndReply(Closure task, Closure reply) {
  return loop_ && loop_->PostTaskAndReply(std::move(task), std::move(reply));
}

bool Thread::RunsTasksOnCurrentThread() const { return loop_ && loop_->RunsTasksOnCurrentThread(); }

std::shared_ptr<TaskRunner> Thread::task_runner() const { return loop_; }

Thread::OsThread* Thread::CurrentOsThread() { return t_current; }

void Thread::ResumeAfterMessage() {
  OsThread* self = t_current;
  if (!self || !self->has_successor.load(std::memory_order_acquire)) return;
  // The loop kept for this OS thread runs here next only when the running
  // task is this loop's last.
  const std::shared_ptr<Loop> loop = std::dynamic_pointer_cast<Loop>(TaskRunner::Current());
  if (loop && loop->EndsAfterThisTask()) return;
  ReleaseSuccessor(self);
}

Thread::HandOffScope::HandOffScope(OsThread* sender) : previous_(t_hand_off_to) {
  t_hand_off_to = sender;
}

Thread::HandOffScope::~HandOffScope() { t_hand_off_to = previous_; }

void Thread::SetHandOffWaitForTesting(std::chrono::milliseconds wait) {
  HandOffs::Get().SetWait(wait);
}

bool Thread::EndOsThreads(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  HandOffs::Get().Stop();
  OsThreadPool& pool = Pool();
  std::vector<OsThread*> idle;
  {
    std::lock_guard<std::mutex> guard(pool.mutex);
    pool.ending = true;
    idle.swap(pool.idle);
  }
  for (OsThread* thread : idle) {
    // Under its lock: the thread may end and be joined once it is free.
    std::lock_guard<std::mutex> guard(thread->mutex);
    thread->quit = true;
    thread->cv.notify_one();
  }
  std::vector<OsThread*> retired;
  bool all = false;
  {
    std::unique_lock<std::mutex> lock(pool.mutex);
    all = pool.retired_more.wait_until(lock, deadline,
                                       [&pool] { return pool.retired.size() == pool.live; });
    retired.swap(pool.retired);
    pool.live -= retired.size();
    pool.ending = false;
  }
  // Each has run its last loop; the join waits for the rest of its end.
  for (OsThread* thread : retired) pthread_join(thread->handle, nullptr);
  DeleteAll(retired);
  return all;
}

std::size_t Thread::IdleOsThreadsForTesting() {
  std::lock_guard<std::mutex> guard(Pool().mutex);
  return Pool().idle.size();
}

std::size_t Thread::OsThreadsMadeForTesting() {
  std::lock_guard<std::mutex> guard(Pool().mutex);
  return Pool().made;
}
