// A named thread with a task queue (immediate and delayed tasks).
//
// The Thread object is a handle: the loop keeps its own state, so the handle
// may be destroyed on the thread itself (the loop then ends once its pending
// tasks have run) or elsewhere (then it stops the loop and joins).
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/TaskRunner.h"

class Thread {
 public:
  explicit Thread(std::string name);
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  bool Start();
  // Runs the tasks already posted, then ends the loop and joins. Delayed tasks
  // not yet due are dropped. Must not be called on the thread itself.
  void Stop();
  // Asks the loop to end once no immediate task is left; does not wait.
  void StopSoon();
  bool IsRunning() const;

  bool PostTask(Closure task);
  bool PostDelayedTask(Closure task, std::chrono::milliseconds delay);
  bool PostTaskAndReply(Closure task, Closure reply);
  bool RunsTasksOnCurrentThread() const;

  std::shared_ptr<TaskRunner> task_runner() const;
  const std::string& name() const { return name_; }

 private:
  class Loop;
  std::string name_;
  std::shared_ptr<Loop> loop_;
  std::thread thread_;
};
