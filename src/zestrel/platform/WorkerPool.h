// A fixed set of named worker threads sharing one FIFO queue.
// Shutdown waits for every task already posted, then joins the workers.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/TaskRunner.h"

class WorkerPool {
 public:
  WorkerPool(std::string name, int max_threads);
  ~WorkerPool();  // shuts down
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False after Shutdown has begun; the task is dropped then.
  bool PostTask(Closure task);
  // Blocks until every posted task has ended. Safe to call more than once.
  void Shutdown();
  bool IsShutdown() const;
  // Tasks posted and not yet ended.
  size_t PendingCount() const;
  const std::string& name() const { return name_; }

 private:
  void WorkerMain();

  std::string name_;
  int max_threads_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idle_cv_;
  std::deque<Closure> queue_;
  std::vector<std::thread> workers_;
  size_t running_ = 0;
  size_t idle_workers_ = 0;
  bool shutting_down_ = false;
};
