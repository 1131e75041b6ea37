/*
 * Runs posted closures on up to max_threads_ threads, which are created on demand and share queue_
 * under mutex_. PostTask enqueues a task and then either starts a worker or wakes an idle one.
 * WorkerMain pops tasks, runs them without the lock and counts them in running_. Shutdown sets the
 * flag, wakes every worker and joins them, and workers keep draining the queue until it is empty
 * before they exit.
 */
#include "platform/WorkerPool.h"

#include <pthread.h>

WorkerPool::WorkerPool(std::string name, int max_threads)
    : name_(std::move(name)), max_threads_(max_threads < 1 ? 1 : max_threads) {}

WorkerPool::~WorkerPool() { Shutdown(); }

bool WorkerPool::PostTask(Closure task) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (shutting_down_) return false;
  queue_.push_back(std::move(task));
  // Grow lazily: a new worker only when none is idle.
  if (idle_workers_ == 0 && static_cast<int>(workers_.size()) < max_threads_) {
    workers_.emplace_back([this] { WorkerMain(); });
  } else {
    cv_.notify_one();
  }
  return true;
}

void WorkerPool::WorkerMain() {
  // Linux limits thread names to 16 bytes including the terminator, so a longer name would make
  // pthread_setname_np fail; hence the 15-character cut.
  std::string thread_name = name_.substr(0, 15);
  pthread_setname_np(pthread_self(), thread_name.c_str());
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (shutting_down_) break;
      ++idle_workers_;
      cv_.wait(lock, [this] { return !queue_.empty() || shutting_down_; });
      --idle_workers_;
      continue;
    }
    Closure task = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    // The lock is released while the task runs so that other workers and PostTask can proceed;
    // running_ keeps PendingCount counting the task meanwhile.
    lock.unlock();
    task();
    // Destroys the closure before relocking, so the objects it captured are released outside the
    // mutex.
    task = nullptr;
    lock.lock();
    --running_;
    if (queue_.empty() && running_ == 0) idle_cv_.notify_all();
  }
}

void WorkerPool::Shutdown() {
  std::vector<std::thread> workers;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    shutting_down_ = true;
    cv_.notify_all();
    workers.swap(workers_);
  }
  for (auto& worker : workers) {
    // A worker that reaches Shutdown itself, for example when a task destroys the pool, cannot
    // join its own thread, so it is detached instead.
    if (worker.get_id() == std::this_thread::get_id()) worker.detach();
    else worker.join();
  }
}

bool WorkerPool::IsShutdown() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return shutting_down_;
}

size_t WorkerPool::PendingCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return queue_.size() + running_;
}
