// The step timer of a part list's row animations (rows sliding into a gap
// or to a new place): a fixed number of steps 50 ms apart, then a closing
// call. A list runs one animation at a time: starting another first
// finishes the running one, and clearing a list stops it.
//
//   animation_->Start(4, [this](int step) { ... move rows 12 px ... },
//                     [this] { ... relink, report ... });
#pragma once

#include <QBasicTimer>
#include <QObject>

#include <functional>

class ListRowAnimation : public QObject {
  Q_OBJECT
 public:
  explicit ListRowAnimation(QObject* parent = nullptr);
  ~ListRowAnimation() override;

  // Finishes a running animation, then calls step(0) .. step(steps - 1) on
  // successive ticks and done() on the tick after the last step.
  void Start(int steps, std::function<void(int)> step, std::function<void()> done);
  bool IsRunning() const { return running_; }
  // Runs the remaining steps and the closing call at once.
  void Finish();
  // Drops the animation without its remaining steps or closing call.
  void Stop();

  // Tick interval of every animation started afterwards (tests; <0 restores
  // 50 ms).
  static void SetIntervalForTesting(int ms);

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  // One tick: the next step, or the closing call after the last.
  void Tick();

  QBasicTimer timer_;
  bool running_ = false;
  int steps_ = 0;
  int next_ = 0;
  std::function<void(int)> step_;
  std::function<void()> done_;
};
