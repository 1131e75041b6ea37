/*
 * Queues archive ids and lets SlicedFill pull them one at a time through BuildNext, which calls
 * the row builder until the queue is empty.
 */
#include "shell/RowRestore.h"

#include "widgets/SlicedFill.h"

RowRestore::RowRestore(std::function<void(qint64)> build_row, int slice_ms)
    : build_row_(std::move(build_row)),
      fill_(std::make_unique<SlicedFill>(nullptr, [this] { return BuildNext(); }, slice_ms)) {}

RowRestore::~RowRestore() = default;

void RowRestore::Start(const std::vector<qint64>& archive_ids, int at_once) {
  // Stopping the earlier fill first keeps its leftover ids from being built after the new list.
  Drop();
  waiting_.assign(archive_ids.begin(), archive_ids.end());
  fill_->Start(at_once);
}

void RowRestore::Finish() { fill_->Finish(); }

void RowRestore::Drop() {
  fill_->Stop();
  waiting_.clear();
}

bool RowRestore::BuildNext() {
  if (waiting_.empty()) return false;
  const qint64 archive_id = waiting_.front();
  waiting_.pop_front();
  build_row_(archive_id);
  return true;
}
