#include "platform/Thread.h"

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

// An OS thread that runs loops one after the other. It deletes itself when
// it ends (when more than the kept number are idle); a kept one waits for
// its next loop until the process ends.
struct OsThread {
  std::mutex mutex;
  std::condition_variable cv;
  std::function<void()> job;    // the loop to run next
  std::function<void()> ended;  // told once the thread waits for the next
  std::string name;
};

// Never destroyed: kept OS threads may still return to it while the process
// runs its static destructors.
struct OsThreadPool {
  std::mutex mutex;
  std::vector<OsThread*> idle;  // most recently idle last
  std::size_t made = 0;
};

OsThreadPool& Pool() {
  static OsThreadPool* pool = new OsThreadPool;
  return *pool;
}

void SetName(const std::string& name) {
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());  // the kernel keeps 15
}

void OsThreadMain(OsThread* self) {
  std::string named;
  for (;;) {
    std::function<void()> job;
    std::function<void()> ended;
    std::string name;
    {
      std::unique_lock<std::mutex> lock(self->mutex);
      self->cv.wait(lock, [self] { return static_cast<bool>(self->job); });
      job = std::move(self->job);
      ended = std::move(self->ended);
      self->job = nullptr;
      self->ended = nullptr;
      name = self->name;
    }
    if (name != named) {
      SetName(name);
      named = name;
    }
    job();
    job = nullptr;  // what the loop holds goes before the thread waits again
    bool keep;
    {
      OsThreadPool& pool = Pool();
      std::lock_guard<std::mutex> guard(pool.mutex);
      keep = pool.idle.size() < Thread::kMaxIdleOsThreads;
      if (keep) pool.idle.push_back(self);
    }
    // Once the loop's end is told, the thread is ready for the next loop:
    // a loop started right after another one's Stop reuses it.
    ended();
    ended = nullptr;
    if (!keep) break;
  }
  delete self;
}

// Runs job on an idle OS thread, else on a new one, then ended once the
// thread is idle again (or about to end); false when no thread could be made.
bool RunOnOsThread(std::function<void()> job, std::function<void()> ended,
                   const std::string& name) {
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
    {
      std::lock_guard<std::mutex> guard(thread->mutex);
      thread->job = std::move(job);
      thread->ended = std::move(ended);
      thread->name = name;
    }
    thread->cv.notify_one();
    return true;
  }
  thread = new OsThread;
  thread->job = std::move(job);
  thread->ended = std::move(ended);
  thread->name = name;
  try {
    std::thread(OsThreadMain, thread).detach();
  } catch (const std::system_error&) {
    delete thread;
    return false;
  }
  std::lock_guard<std::mutex> guard(pool.mutex);
  ++pool.made;
  return true;
}

}  // namespace

class Thread::Loop : public TaskRunner {
 public:
  using Clock = std::chrono::steady_clock;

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
    return Engage();
  }

  // How the loop gets its OS thread; Start sets it.
  void SetEngage(std::function<bool()> engage) { engage_ = std::move(engage); }

  // Hands the loop to an OS thread the first time there is something for
  // it to do (a task, or the request to end), so that a thread started and
  // given its first task at once wakes its OS thread once, with the task
  // already queued. False when no OS thread could be had: the loop is then
  // over.
  bool Engage() {
    std::function<bool()> engage;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (engaged_) return true;
      engaged_ = true;
      engage.swap(engage_);
    }
    if (engage && engage()) return true;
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
    return false;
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
      if (!immediate_.empty()) {
        Closure task = std::move(immediate_.front());
        immediate_.pop_front();
        lock.unlock();
        task();
        task = nullptr;  // release what the closure holds before taking the lock
        lock.lock();
        continue;
      }
      if (quit_) break;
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
    Engage();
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
  std::function<bool()> engage_;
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
  loop->SetEngage([weak, name] {
    std::shared_ptr<Loop> self = weak.lock();
    return self && RunOnOsThread([self] { self->Run(); }, [self] { self->MarkEnded(); }, name);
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

std::size_t Thread::IdleOsThreadsForTesting() {
  std::lock_guard<std::mutex> guard(Pool().mutex);
  return Pool().idle.size();
}

std::size_t Thread::OsThreadsMadeForTesting() {
  std::lock_guard<std::mutex> guard(Pool().mutex);
  return Pool().made;
}
