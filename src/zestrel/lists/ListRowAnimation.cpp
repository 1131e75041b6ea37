/*
 * Drives a fixed sequence of steps and then one closing call from a QBasicTimer, with one Tick per
 * timer event. Finish runs the remaining Ticks synchronously. Stop clears the state, so any later
 * tick does nothing.
 */
#include "lists/ListRowAnimation.h"

#include <QTimerEvent>

namespace {

constexpr int kDefaultIntervalMs = 50;
// The interval is shared by every instance and read only when Start starts the timer, so a change
// reaches only animations started after it.
int g_interval_ms = kDefaultIntervalMs;

}  // namespace

ListRowAnimation::ListRowAnimation(QObject* parent) : QObject(parent) {}

ListRowAnimation::~ListRowAnimation() = default;

void ListRowAnimation::SetIntervalForTesting(int ms) {
  g_interval_ms = ms < 0 ? kDefaultIntervalMs : ms;
}

void ListRowAnimation::Start(int steps, std::function<void(int)> step, std::function<void()> done) {
  // The previous animation's remaining steps and closing call run before its callbacks are
  // replaced.
  Finish();
  running_ = true;
  steps_ = steps;
  next_ = 0;
  step_ = std::move(step);
  done_ = std::move(done);
  // With steps 0, the first tick makes the closing call at once.
  timer_.start(g_interval_ms, Qt::CoarseTimer, this);
}

void ListRowAnimation::Finish() {
  while (running_) Tick();
}

void ListRowAnimation::Stop() {
  timer_.stop();
  running_ = false;
  step_ = nullptr;
  done_ = nullptr;
}

void ListRowAnimation::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  Tick();
}

void ListRowAnimation::Tick() {
  if (!running_) return;
  if (next_ < steps_) {
    const int step = next_++;
    if (step_) step_(step);
    return;
  }
  // The closing call may start the next animation: this one ends first.
  std::function<void()> done = std::move(done_);
  Stop();
  if (done) done();
}
