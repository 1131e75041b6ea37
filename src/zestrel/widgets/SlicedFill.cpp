/*
 * Runs a step callback now, or in time-boxed slices driven by a zero-delay single-shot timer,
 * until the step reports no work left.
 */
#include "widgets/SlicedFill.h"

#include <QElapsedTimer>
#include <QTimer>

SlicedFill::SlicedFill(QObject* parent, std::function<bool()> step, int slice_ms)
    : QObject(parent), step_(std::move(step)), slice_ms_(slice_ms) {
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &SlicedFill::RunSlice);
}

SlicedFill::~SlicedFill() = default;

void SlicedFill::Start(int at_once) {
  timer_->stop();
  for (int i = 0; i < at_once; ++i) {
    if (!step_()) return;
  }
  timer_->start(0);
}

void SlicedFill::Finish() {
  timer_->stop();
  while (step_()) {
  }
}

void SlicedFill::Stop() { timer_->stop(); }

bool SlicedFill::Running() const { return timer_->isActive(); }

void SlicedFill::RunSlice() {
  QElapsedTimer slice;
  slice.start();
  bool more = true;
  // Each slice runs at least one step; the last result decides whether another slice is queued.
  while ((more = step_()) && slice.elapsed() < slice_ms_) {
  }
  if (more) timer_->start(0);
}
