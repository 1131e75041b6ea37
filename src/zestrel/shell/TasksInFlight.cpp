/*
 * Keeps a map from each started task to its mark, and stamps every mark with the current member
 * when it is added. The queries count only marks of the current member. Take removes any mark and
 * reports whether it belongs to the current member, so an answer to another member's request is
 * dropped.
 */
#include "shell/TasksInFlight.h"

#include "platform/Logging.h"

void TasksInFlight::Add(const Task* task, qint64 id, Kind kind) {
  Mark mark;
  mark.id = id;
  mark.kind = kind;
  mark.mid = mid_;
  marks_[task] = std::move(mark);
}

// Whatever mid the caller set is overwritten with the current member.
void TasksInFlight::AddHolding(const Task* task, Mark mark) {
  mark.mid = mid_;
  marks_[task] = std::move(mark);
}

std::set<qint64> TasksInFlight::HeldArchives() const {
  std::set<qint64> held;
  for (const auto& entry : marks_)
    if (entry.second.held != -1 && entry.second.mid == mid_) held.insert(entry.second.held);
  return held;
}

std::set<qint64> TasksInFlight::HeldSiteAids() const {
  std::set<qint64> held;
  for (const auto& entry : marks_)
    if (entry.second.held_aid != -1 && entry.second.mid == mid_) held.insert(entry.second.held_aid);
  return held;
}

bool TasksInFlight::HoldsEverySiteAid() const {
  for (const auto& entry : marks_)
    if (entry.second.looks_up && entry.second.mid == mid_) return true;
  return false;
}

// Does nothing for a task without a mark.
void TasksInFlight::HoldSiteAid(const Task* task, qint64 aid) {
  auto it = marks_.find(task);
  if (it != marks_.end()) it->second.held_aid = aid;
}

bool TasksInFlight::Has(qint64 id, Kind kind) const {
  for (const auto& entry : marks_)
    if (entry.second.id == id && entry.second.kind == kind && entry.second.mid == mid_)
      return true;
  return false;
}

bool TasksInFlight::Take(const Task* task, Mark* taken) {
  auto it = marks_.find(task);
  // A task that was never marked counts as the current member's, so its answer is applied.
  if (it == marks_.end()) return true;
  const Mark mark = it->second;
  marks_.erase(it);
  if (taken) *taken = mark;
  if (mark.mid == mid_) return true;
  // Another user has logged in meanwhile: the same local id is one of that
  // user's archives or parts, which the answer must not touch.
  LOG(WARNING) << "answer for id " << mark.id << " of member " << mark.mid
               << " not applied here, the store holds member " << mid_;
  return false;
}

// Only the current member's address marks change; the stale mark stays in the map until its task's
// answer is taken.
void TasksInFlight::MarkAddressStale(qint64 part_id) {
  for (auto& entry : marks_)
    if (entry.second.kind == Kind::kAddress && entry.second.id == part_id &&
        entry.second.mid == mid_)
      entry.second.kind = Kind::kStaleAddress;
}
