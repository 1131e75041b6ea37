// Runs closures on the Qt application's thread through its event loop.
#pragma once

#include <memory>

#include "platform/TaskRunner.h"

class GuiTaskRunner : public TaskRunner {
 public:
  // Null while no QCoreApplication exists.
  static std::shared_ptr<GuiTaskRunner> Get();

  bool PostTask(Closure task) override;
  bool PostDelayedTask(Closure task, std::chrono::milliseconds delay) override;
  bool RunsTasksOnCurrentThread() const override;
};
