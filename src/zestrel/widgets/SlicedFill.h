// Runs a long run of small steps on the GUI thread (rows of a long list)
// without holding it: a few steps at once, the rest in slices of about
// slice_ms between events, so the window paints and answers meanwhile.
#pragma once

#include <QObject>

#include <functional>

class QTimer;

class SlicedFill : public QObject {
  Q_OBJECT
 public:
  // step does one piece of work and says whether there was one to do.
  SlicedFill(QObject* parent, std::function<bool()> step, int slice_ms);
  ~SlicedFill() override;

  // Runs up to at_once steps now and the others from the event loop.
  void Start(int at_once);
  // Runs every step left now (for what needs the whole list at once).
  void Finish();
  // Stops the slices; the owner drops what is left of its work.
  void Stop();
  // Whether slices are still to come.
  bool Running() const;

 private:
  void RunSlice();

  std::function<bool()> step_;
  int slice_ms_;
  QTimer* timer_ = nullptr;
};
