// Something that runs closures on a thread of its own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

using Closure = std::function<void()>;

class TaskRunner : public std::enable_shared_from_this<TaskRunner> {
 public:
  virtual ~TaskRunner() = default;

  // False when the runner no longer runs tasks; the closure is dropped.
  virtual bool PostTask(Closure task) = 0;
  virtual bool PostDelayedTask(Closure task, std::chrono::milliseconds delay) = 0;
  virtual bool RunsTasksOnCurrentThread() const = 0;

  // Runs task here, then reply on the runner of the calling thread. Without
  // such a runner (a plain thread), the reply runs right after the task.
  bool PostTaskAndReply(Closure task, Closure reply);

  // The runner of the calling thread: a Thread's runner inside its loop, the
  // GUI runner on the application's thread, else null.
  static std::shared_ptr<TaskRunner> Current();

  // Set by runners while they run tasks on their thread.
  static void SetCurrent(std::shared_ptr<TaskRunner> runner);
};
