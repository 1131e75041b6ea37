/*
 * Implements a signalled flag guarded by one mutex and condition variable. Signal sets the flag
 * and wakes all waiters on a manual event, or one on an automatic event. On an automatic event,
 * whichever of IsSignaled, Wait or TimedWait sees the flag set also clears it, so a second Signal
 * before that consumption wakes no extra consumer.
 */
#include "platform/WaitableEvent.h"

WaitableEvent::WaitableEvent(ResetPolicy policy, InitialState initial)
    : manual_(policy == ResetPolicy::MANUAL), signaled_(initial == InitialState::SIGNALED) {}

void WaitableEvent::Signal() {
  std::lock_guard<std::mutex> guard(mutex_);
  signaled_ = true;
  if (manual_) cv_.notify_all();
  else cv_.notify_one();
}

void WaitableEvent::Reset() {
  std::lock_guard<std::mutex> guard(mutex_);
  signaled_ = false;
}

bool WaitableEvent::IsSignaled() {
  std::lock_guard<std::mutex> guard(mutex_);
  bool was = signaled_;
  if (was && !manual_) signaled_ = false;
  return was;
}

void WaitableEvent::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate form rechecks signaled_ after every wakeup, so spurious wakeups never return
  // early.
  cv_.wait(lock, [this] { return signaled_; });
  if (!manual_) signaled_ = false;
}

bool WaitableEvent::TimedWait(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!cv_.wait_for(lock, timeout, [this] { return signaled_; })) return false;
  if (!manual_) signaled_ = false;
  return true;
}
