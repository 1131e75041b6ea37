// Builds the rows of the stored archives on the uploading page: the first
// few at once, the others in slices between events, so that a long list
// paints and answers at once instead of after its last row. It keeps the
// archives still waiting for their row, in order.
#pragma once

#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class SlicedFill;

class RowRestore {
 public:
  // build_row builds one archive's row (and whatever goes with it).
  RowRestore(std::function<void(qint64)> build_row, int slice_ms);
  ~RowRestore();

  // Drops what an earlier start left, then builds the rows of the archives
  // in order: at_once of them now, the others from the event loop.
  void Start(const std::vector<qint64>& archive_ids, int at_once);
  // Builds every row still waiting now (for whatever needs the whole list).
  void Finish();
  // Builds no more rows: the waiting archives are forgotten.
  void Drop();

  // The archives still waiting for their row, first to be built first.
  const std::deque<qint64>& Waiting() const { return waiting_; }

 private:
  bool BuildNext();

  std::function<void(qint64)> build_row_;
  std::deque<qint64> waiting_;
  std::unique_ptr<SlicedFill> fill_;
};
