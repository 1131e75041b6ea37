#include "fakesite/FakeReplyGate.h"

#include <algorithm>

#include "fakesite/FakeSite.h"

FakeReplyGate& FakeReplyGate::Of(FakeSite& site) { return site.Module<FakeReplyGate>(); }

void FakeReplyGate::Hold(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_.insert(path);
}

std::size_t FakeReplyGate::Waiting(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = waiting_.find(path);
  return it == waiting_.end() ? 0 : it->second.size();
}

bool FakeReplyGate::Release(const std::string& path, std::size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = waiting_.find(path);
  if (it == waiting_.end() || n >= it->second.size()) return false;
  released_.insert(it->second[n].first);
  it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(n));
  changed_.notify_all();
  return true;
}

bool FakeReplyGate::ReleaseWhere(const std::string& path, const std::string& key,
                                 const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = waiting_.find(path);
  if (it == waiting_.end()) return false;
  for (auto entry = it->second.begin(); entry != it->second.end(); ++entry) {
    for (const auto& param : entry->second) {
      if (param.first != key || param.second != value) continue;
      released_.insert(entry->first);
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
    for (const auto& entry : it->second) released_.insert(entry.first);
    it->second.clear();
  }
  changed_.notify_all();
}

void FakeReplyGate::OpenAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_all_ = true;
  held_.clear();
  waiting_.clear();
  changed_.notify_all();
}

void FakeReplyGate::Pass(const FakeRequest& request) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (open_all_ || !held_.count(request.path)) return;
  const std::uint64_t ticket = next_ticket_++;
  waiting_[request.path].emplace_back(ticket, request.params);
  changed_.wait(lock, [&] { return open_all_ || released_.count(ticket) > 0; });
  released_.erase(ticket);
}
