#include "platform/Thread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <queue>
#include <vector>

#include <pthread.h>

class Thread::Loop : public TaskRunner {
 public:
  using Clock = std::chrono::steady_clock;

  bool PostTask(Closure task) override { return PostDelayedTask(std::move(task), {}); }

  bool PostDelayedTask(Closure task, std::chrono::milliseconds delay) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!accepting_) return false;
    if (delay.count() <= 0) {
      immediate_.push_back(std::move(task));
    } else {
      delayed_.push(Delayed{Clock::now() + delay, next_sequence_++, std::move(task)});
    }
    cv_.notify_one();
    return true;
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
      if (delayed_.empty()) cv_.wait(lock);
      else cv_.wait_until(lock, delayed_.top().when);
    }
    accepting_ = false;
    std::priority_queue<Delayed, std::vector<Delayed>, Later> dropped;
    dropped.swap(delayed_);
    lock.unlock();
    TaskRunner::SetCurrent(nullptr);
  }

  void Quit() {
    std::lock_guard<std::mutex> guard(mutex_);
    quit_ = true;
    cv_.notify_one();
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
  std::deque<Closure> immediate_;
  std::priority_queue<Delayed, std::vector<Delayed>, Later> delayed_;
  unsigned long long next_sequence_ = 0;
  bool accepting_ = false;
  bool quit_ = false;
  std::atomic<std::thread::id> id_{};
};

Thread::Thread(std::string name) : name_(std::move(name)) {}

Thread::~Thread() {
  if (!thread_.joinable()) return;
  if (std::this_thread::get_id() == thread_.get_id()) {
    // Destroyed by one of its own tasks: let the loop finish by itself.
    loop_->Quit();
    thread_.detach();
  } else {
    Stop();
  }
}

bool Thread::Start() {
  if (thread_.joinable()) return true;
  loop_ = std::make_shared<Loop>();
  loop_->MarkStarted();
  std::shared_ptr<Loop> loop = loop_;
  std::string name = name_.substr(0, 15);  // the kernel keeps 15 characters
  thread_ = std::thread([loop, name] {
    pthread_setname_np(pthread_self(), name.c_str());
    loop->Run();
  });
  return true;
}

void Thread::Stop() {
  if (!thread_.joinable()) return;
  loop_->Quit();
  if (std::this_thread::get_id() == thread_.get_id()) {
    thread_.detach();
    return;
  }
  thread_.join();
}

void Thread::StopSoon() {
  if (loop_) loop_->Quit();
}

bool Thread::IsRunning() const { return loop_ && thread_.joinable() && loop_->Accepting(); }

bool Thread::PostTask(Closure task) { return loop_ && loop_->PostTask(std::move(task)); }

bool Thread::PostDelayedTask(Closure task, std::chrono::milliseconds delay) {
  return loop_ && loop_->PostDelayedTask(std::move(task), delay);
}

bool Thread::PostTaskAndReply(Closure task, Closure reply) {
  return loop_ && loop_->PostTaskAndReply(std::move(task), std::move(reply));
}

bool Thread::RunsTasksOnCurrentThread() const { return loop_ && loop_->RunsTasksOnCurrentThread(); }

std::shared_ptr<TaskRunner> Thread::task_runner() const { return loop_; }
