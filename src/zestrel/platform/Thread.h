// A named thread with a task queue (immediate and delayed tasks).
//
// The Thread object is a handle: the loop keeps its own state, so the handle
// may be destroyed on the thread itself (the loop then ends once its pending
// tasks have run) or elsewhere (then it stops the loop and waits for its
// end).
//
// A loop runs on an operating-system thread of its own for as long as it
// runs. When it has ended, that OS thread is kept (up to kMaxIdleOsThreads)
// and runs the next Thread's loop: a request task has a thread per request,
// and making and ending an OS thread costs more than a request on a kept
// connection. Nothing of a loop outlives it on the kept thread: its runner
// is cleared, and the next loop sets the thread's name again. Every OS
// thread is joined by someone: one that ends with its loop by the next
// thread that ends or is made, the others by EndOsThreads at the end of the
// process, so none is still ending (its thread-local state half freed) when
// the process is.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/TaskRunner.h"

class Thread {
 public:
  // OS threads kept idle between loops; more end with their loop.
  static constexpr std::size_t kMaxIdleOsThreads = 8;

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

  // The OS thread the calling code runs on when it runs in a loop, else
  // nullptr.
  class OsThread;
  static OsThread* CurrentOsThread();

  // For a handler run on one thread on behalf of a task that waits for it on
  // another: while the scope lives, the first loop given a task on this
  // thread is handed to the task's OS thread (sender; nullptr: none), which
  // runs it once the task's loop has ended, usually right after the handler
  // returns. When that loop goes on instead, or the loop waited
  // kHandOffWait, it runs on another OS thread as usual.
  class HandOffScope {
   public:
    explicit HandOffScope(OsThread* sender);
    ~HandOffScope();
    HandOffScope(const HandOffScope&) = delete;
    HandOffScope& operator=(const HandOffScope&) = delete;

   private:
    OsThread* previous_;
  };
  static constexpr std::chrono::milliseconds kHandOffWait{5};
  // Called by the sender once its message has been handled: a loop kept for
  // its OS thread starts elsewhere at once unless the sender's task is its
  // loop's last and the loop was asked to end (a task that goes on after
  // its message, as a monitor does, holds nothing back).
  static void ResumeAfterMessage();
  static void SetHandOffWaitForTesting(std::chrono::milliseconds wait);

  // At the end of the process, once the owners of loops have stopped them:
  // ends the OS threads waiting idle and each one whose loop ends before the
  // time is up (the hand-off watcher too), and waits until every one of them
  // has ended, its thread-local state freed. True when no OS thread of the
  // pool is left; one whose loop goes on past the time is left running. A
  // loop started afterwards gets an OS thread again.
  static bool EndOsThreads(std::chrono::milliseconds timeout);

  // OS threads waiting for a loop now, and OS threads made so far (tests).
  static std::size_t IdleOsThreadsForTesting();
  static std::size_t OsThreadsMadeForTesting();

 private:
  class Loop;
  std::string name_;
  std::shared_ptr<Loop> loop_;
};
