/*
 * Parks requests to held paths inside Pass, one blocked server worker per request, until a test
 * picks a way to answer each. Every parked request gets a ticket, queued per path in arrival order
 * with its parameters. Releasing moves the ticket into released_ with its Outcome and wakes every
 * waiter, and only the worker whose ticket appears goes on. All state sits under one mutex, and
 * the condition variable is signalled on every release.
 */
#include "fakesite/FakeReplyGate.h"

#include <algorithm>

#include "fakesite/FakeSite.h"

FakeReplyGate& FakeReplyGate::Of(FakeSite& site) { return site.Module<FakeReplyGate>(); }

void FakeReplyGate::Hold(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_.insert(path);
}

void FakeReplyGate::Unhold(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_.erase(path);
}

bool FakeReplyGate::IsHeld(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_.count(path) > 0;
}

std::size_t FakeReplyGate::Waiting(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = waiting_.find(path);
  return it == waiting_.end() ? 0 : it->second.size();
}

std::size_t FakeReplyGate::WaitingTotal() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t total = 0;
  for (const auto& entry : waiting_) total += entry.second.size();
  return total;
}

std::vector<FakeReplyGate::Params> FakeReplyGate::WaitingParams(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Params> params;
  auto it = waiting_.find(path);
  if (it != waiting_.end())
    for (const auto& entry : it->second) params.push_back(entry.second);
  return params;
}

std::vector<std::string> FakeReplyGate::WaitingPaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& entry : waiting_)
    if (!entry.second.empty()) paths.push_back(entry.first);
  return paths;
}

bool FakeReplyGate::Release(const std::string& path, std::size_t n, Outcome outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = waiting_.find(path);
  // n counts from the oldest waiting request; an index past the end, or a path with nothing
  // waiting, changes nothing and gives false.
  if (it == waiting_.end() || n >= it->second.size()) return false;
  // The outcome is stored by ticket before the entry leaves the queue, so the woken worker in Pass
  // finds it.
  released_[it->second[n].first] = outcome;
  it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(n));
  changed_.notify_all();
  return true;
}

bool FakeReplyGate::ReleaseWhere(const std::string& path, const std::string& key,
                                 const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = waiting_.find(path);
  if (it == waiting_.end()) return false;
  // Requests are scanned oldest first, stopping at the first whose parameters hold the pair
  // anywhere; a repeated key matches on any of its values.
  for (auto entry = it->second.begin(); entry != it->second.end(); ++entry) {
    for (const auto& param : entry->second) {
      if (param.first != key || param.second != value) continue;
      released_[entry->first] = Outcome::kAnswer;
      it->second.erase(entry);
      changed_.notify_all();
      return true;
    }
  }
  return false;
}

void FakeReplyGate::Open(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_.erase(path);
  auto it = waiting_.find(path);
  if (it != waiting_.end()) {
    for (const auto& entry : it->second) released_[entry.first] = Outcome::kAnswer;
    it->second.clear();
  }
  changed_.notify_all();
}

void FakeReplyGate::OpenAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_all_ = true;
  held_.clear();
  // The waiting entries are dropped without their tickets being released: the waiters wake on
  // open_all_ instead, find no outcome and answer normally.
  waiting_.clear();
  changed_.notify_all();
}

FakeReplyGate::Outcome FakeReplyGate::Pass(const FakeRequest& request) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Unheld paths, and every path once OpenAll ran, pass at once without a ticket.
  if (open_all_ || !held_.count(request.path)) return Outcome::kAnswer;
  const std::uint64_t ticket = next_ticket_++;
  waiting_[request.path].emplace_back(ticket, request.params);
  changed_.wait(lock, [&] { return open_all_ || released_.count(ticket) > 0; });
  auto released = released_.find(ticket);
  if (released == released_.end()) return Outcome::kAnswer;  // the site stops
  const Outcome outcome = released->second;
  released_.erase(released);
  return outcome;
}
