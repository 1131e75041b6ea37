// An event threads can wait on: manual reset stays signalled until Reset,
// automatic reset wakes one waiter and clears itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class WaitableEvent {
 public:
  enum class ResetPolicy { MANUAL, AUTOMATIC };
  enum class InitialState { SIGNALED, NOT_SIGNALED };

  explicit WaitableEvent(ResetPolicy policy = ResetPolicy::MANUAL,
                         InitialState initial = InitialState::NOT_SIGNALED);

  void Signal();
  void Reset();
  bool IsSignaled();
  void Wait();
  // True when signalled within the time.
  bool TimedWait(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool manual_;
  bool signaled_;
};
