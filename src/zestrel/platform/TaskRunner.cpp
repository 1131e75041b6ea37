/*
 * Tracks each thread's current TaskRunner, falling back to the GUI runner, so PostTaskAndReply can
 * send the reply back to the caller's runner.
 */
#include "platform/TaskRunner.h"

#include "platform/GuiTaskRunner.h"

namespace {
// Weak, so this slot never keeps an ended runner alive; lock() then yields null.
thread_local std::weak_ptr<TaskRunner> t_current;
}  // namespace

void TaskRunner::SetCurrent(std::shared_ptr<TaskRunner> runner) { t_current = runner; }

std::shared_ptr<TaskRunner> TaskRunner::Current() {
  if (auto runner = t_current.lock()) return runner;
  auto gui = GuiTaskRunner::Get();
  if (gui && gui->RunsTasksOnCurrentThread()) return gui;
  return nullptr;
}

bool TaskRunner::PostTaskAndReply(Closure task, Closure reply) {
  // Read here, on the calling thread; inside the task, Current() would name the target runner
  // instead.
  std::shared_ptr<TaskRunner> origin = Current();
  return PostTask([task = std::move(task), reply = std::move(reply), origin]() mutable {
    task();
    if (origin) origin->PostTask(std::move(reply));  // dropped when the origin has stopped
    else reply();
  });
}
