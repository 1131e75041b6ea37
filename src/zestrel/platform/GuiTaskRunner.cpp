/*
 * Posts closures to the QCoreApplication object as queued calls, so they run on the thread that
 * owns the application; every call fails or answers false while no application exists.
 */
#include "platform/GuiTaskRunner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

std::shared_ptr<GuiTaskRunner> GuiTaskRunner::Get() {
  // The runner is built once and kept even while no application exists; only the returned pointer
  // is null then.
  static std::shared_ptr<GuiTaskRunner> runner = std::make_shared<GuiTaskRunner>();
  if (!QCoreApplication::instance()) return nullptr;
  return runner;
}

bool GuiTaskRunner::PostTask(Closure task) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  return QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

bool GuiTaskRunner::PostDelayedTask(Closure task, std::chrono::milliseconds delay) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // A zero or negative delay skips the timer and queues the task at once.
  if (delay.count() <= 0) return PostTask(std::move(task));
  // The timer must be started on the GUI thread.
  return QMetaObject::invokeMethod(
      app,
      [app, task = std::move(task), delay]() mutable {
        QTimer::singleShot(delay, app, std::move(task));
      },
      Qt::QueuedConnection);
}

bool GuiTaskRunner::RunsTasksOnCurrentThread() const {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}
