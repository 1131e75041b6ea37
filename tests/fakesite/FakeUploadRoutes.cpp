// Member server upload addresses and the block endpoint (FakeUploads.h).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fakesite/FakeSite.h"
#include "fakesite/FakeSiteRoutes.h"
#include "fakesite/FakeUploads.h"

FakeUploads& FakeUploads::Of(FakeSite& site) { return site.Module<FakeUploads>(); }

std::string FakeUploads::UrlFor(FakeSite& site, const std::string& name) {
  return site.HttpUrl("/upload/" + name);
}

void FakeUploads::SetPolicy(Policy policy) {
  std::lock_guard<std::mutex> guard(mutex_);
  policy_ = std::move(policy);
}

void FakeUploads::Hold() {
  std::lock_guard<std::mutex> guard(mutex_);
  hold_ = true;
}

void FakeUploads::HoldFrom(int number) {
  std::lock_guard<std::mutex> guard(mutex_);
  hold_from_ = number;
}

void FakeUploads::Release() {
  std::lock_guard<std::mutex> guard(mutex_);
  hold_ = false;
  hold_from_ = 0;
  // Every waiting request wakes and checks hold_ again under the lock; setting hold_from_ to 0
  // stops later requests from setting hold_ again.
  held_cv_.notify_all();
}

int FakeUploads::Waiting() {
  std::lock_guard<std::mutex> guard(mutex_);
  return waiting_;
}

void FakeUploads::SetKeepContent(bool keep) {
  std::lock_guard<std::mutex> guard(mutex_);
  keep_content_ = keep;
}

// With a store folder the bytes go to disk and truncate any existing file. In memory they are
// padded with zeros up to total. With neither, only the range [0, bytes.size()) is recorded, which
// Held then reports.
void FakeUploads::Preload(const std::string& name, const std::string& bytes, long long total) {
  std::lock_guard<std::mutex> guard(mutex_);
  File& file = files_[name];
  file.total = total;
  if (!store_.empty()) {
    StoreBytes(name, 0, bytes, true);
  } else if (keep_content_) {
    file.data.resize(static_cast<size_t>(total));
    file.data.replace(0, bytes.size(), bytes);
  }
  AddRange(file, 0, static_cast<long long>(bytes.size()));
}

std::vector<UploadAttempt> FakeUploads::Attempts() {
  std::lock_guard<std::mutex> guard(mutex_);
  return attempts_;
}

std::string FakeUploads::Content(const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = files_.find(name);
  if (it == files_.end()) return std::string();
  if (store_.empty()) return it->second.data;
  // Read from disk, the result is always total bytes long: parts never received, or beyond a
  // shorter file's end, stay zero.
  std::string bytes(static_cast<size_t>(it->second.total), '\0');
  std::ifstream in(store_ + "/" + name, std::ios::binary);
  in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

long long FakeUploads::Held(const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = files_.find(name);
  return it == files_.end() ? 0 : it->second.held;
}

int FakeUploads::CompleteFiles() {
  std::lock_guard<std::mutex> guard(mutex_);
  int complete = 0;
  for (const auto& entry : files_) {
    // A file with total 0 is never counted, even though held also equals 0.
    if (entry.second.total > 0 && entry.second.held == entry.second.total) ++complete;
  }
  return complete;
}

std::string FakeUploads::Md5(const std::string& name) { return FakeSite::Md5Hex(Content(name)); }

// Merges [start,end) into the sorted, disjoint ranges, joining ranges that overlap or touch. For
// example, adding [10,20) to {0:10, 20:30}: upper_bound(10) is 20:30; 0:10 ends at 10 >= 10, so
// start becomes 0 and it is erased; then 20:30 starts at 20 <= 20 and is swallowed, giving {0:30}.
void FakeUploads::AddRange(File& file, long long start, long long end) {
  auto it = file.ranges.upper_bound(start);
  if (it != file.ranges.begin()) {
    auto before = std::prev(it);
    if (before->second >= start) {
      start = before->first;
      end = std::max(end, before->second);
      it = file.ranges.erase(before);
    }
  }
  while (it != file.ranges.end() && it->first <= end) {
    end = std::max(end, it->second);
    it = file.ranges.erase(it);
  }
  file.ranges[start] = end;
  // held is the end of the range that starts at 0, or 0 before byte 0 has arrived; ranges after a
  // gap do not count.
  auto first = file.ranges.find(0);
  file.held = first == file.ranges.end() ? 0 : first->second;
}

namespace {

void ReplyWithSize(httplib::Response& res, int status, int code, const std::string& name,
                   long long size) {
  nlohmann::json reply = {{"code", code},
                          {"files", nlohmann::json::array({{{"name", name}, {"size", size}}})}};
  res.status = status;
  FakeSite::ReplyJson(res, reply.dump());
}

}  // namespace

void FakeUploads::HandleBlock(const FakeRequest& req, httplib::Response& res) {
  UploadAttempt attempt;
  attempt.name = req.path.substr(std::string("/upload/").size());
  attempt.content_range = req.Header("Content-Range");
  attempt.content_disposition = req.Header("Content-Disposition");
  const FakePart* block = nullptr;
  for (const FakePart& part : req.parts) {
    // If several "files[]" parts come, the last one is used; every other part that is empty has
    // its name recorded.
    if (part.name == "files[]") block = &part;
    else if (part.content.empty()) attempt.empty_parts.push_back(part.name);
  }
  if (block) {
    attempt.part_filename = block->filename;
    attempt.part_content_type = block->content_type;
  }
  long long start = -1, end = -1, total = -1;
  // The end in the header is inclusive: "bytes 0-99/100" is a 100-byte block at offset 0, and end
  // + 1 is the exclusive end of the recorded range.
  const bool range_ok = std::sscanf(attempt.content_range.c_str(), "bytes %lld-%lld/%lld", &start, &end,
                              &total) == 3 &&
                  start >= 0 && end >= start && total > end;
  attempt.start = start;
  attempt.end = end;
  attempt.total = total;
  // Pacing runs before the lock is taken, so a slow block does not stop other requests from being
  // recorded; a block later rejected for size or name is still paced.
  if (range_ok && block) Pace(static_cast<long long>(block->content.size()));

  std::unique_lock<std::mutex> lock(mutex_);
  // Every request, even a malformed one, gets a number and is recorded before the checks, so
  // HoldFrom counts it too.
  attempt.number = ++attempts_count_;
  attempts_.push_back(attempt);
  if (!range_ok || !block ||
      static_cast<long long>(block->content.size()) != end - start + 1 ||
      (!store_.empty() && !NameAllowed(attempt.name))) {
    res.status = 400;
    FakeSite::ReplyJson(res, R"({"code":-400,"message":"bad block"})");
    return;
  }
  // Once the numbered request is reached, hold_ stays set for all later requests until Release.
  if (hold_from_ > 0 && attempt.number >= hold_from_) hold_ = true;
  ++waiting_;
  // wait releases the mutex while the request is held, so Waiting, Release and other requests can
  // run; a request that is not held passes straight through.
  held_cv_.wait(lock, [this] { return !hold_; });
  --waiting_;

  UploadAnswer answer = policy_ ? policy_(attempt) : UploadAnswer();
  // fresh is decided before files_[] creates the entry; it makes StoreBytes truncate a file left
  // on disk that the site does not know.
  const bool fresh = files_.find(attempt.name) == files_.end();
  File& file = files_[attempt.name];
  // The size an answer reports: the one the policy chose, else what is held.
  auto reported = [&answer, &file] {
    return answer.report_size >= 0 ? answer.report_size : file.held;
  };
  switch (answer.fault) {
    case UploadFault::kDrop:
      // Headers go out with a length the body never reaches: the client sees
      // the connection break in the middle of the answer.
      res.set_content_provider(
          64, "application/json",
          [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    case UploadFault::kFail:
      ReplyWithSize(res, 500, -500, attempt.name, reported());
      return;
    case UploadFault::kRefuse:
      res.status = 403;
      FakeSite::ReplyJson(res, R"({"code":-403,"message":"refused"})");
      return;
    case UploadFault::kNone:
      break;
  }
  // A block naming a different total replaces the file's size but keeps its ranges; in-memory data
  // is resized, cutting bytes past the new total.
  if (file.total != total) {
    file.total = total;
    if (keep_content_ && store_.empty()) file.data.resize(static_cast<size_t>(total));
  }
  if (!store_.empty()) {
    // A failed disk write answers 500 with the size held before this block, and the block's range
    // is not recorded.
    if (!StoreBytes(attempt.name, start, block->content, fresh)) {
      ReplyWithSize(res, 500, -500, attempt.name, file.held);
      return;
    }
  } else if (keep_content_) {
    file.data.replace(static_cast<size_t>(start), block->content.size(), block->content);
  }
  // Ranges are recorded even when content is not kept, so Held and CompleteFiles still work in
  // benchmarks.
  AddRange(file, start, end + 1);
  if (answer.omit_size) {
    FakeSite::ReplyJson(res, R"({"code":0})");
    return;
  }
  // Without report_size, the size is held after this block: with a total of 300, blocks 0-99 then
  // 100-199 report 100 then 200, while a block 200-299 sent first reports 0.
  ReplyWithSize(res, 200, 0, attempt.name, reported());
}

void FakeUploads::SetRateLimit(long long bytes_per_second, PaceTimer timer) {
  // A timer with only one of its two functions is replaced whole, so now and sleep_until always
  // come from the same clock.
  if (!timer.now || !timer.sleep_until) {
    timer.now = [] { return Clock::now(); };
    timer.sleep_until = [](Clock::time_point due) { std::this_thread::sleep_until(due); };
  }
  std::lock_guard<std::mutex> guard(mutex_);
  rate_ = bytes_per_second > 0 ? bytes_per_second : 0;
  timer_ = std::move(timer);
  // Resetting the schedule times the next block from its own arrival, not from a backlog built up
  // under the old rate.
  next_free_ = Clock::time_point{};
}

void FakeUploads::Pace(long long size) {
  Clock::time_point due;
  std::function<void(Clock::time_point)> sleep_until;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (rate_ <= 0) return;
    const Clock::time_point now = timer_.now();
    // next_free_ is when the link is free again, and idle time is not saved up as credit. At 1000
    // bytes/s, two 500-byte blocks arriving together are due at now+0.5 s and now+1 s.
    if (next_free_ < now) next_free_ = now;
    next_free_ += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(size) / static_cast<double>(rate_)));
    due = next_free_;
    sleep_until = timer_.sleep_until;
  }
  // Sleeps outside the lock with a copied function, so other blocks can take their own slots
  // meanwhile.
  sleep_until(due);
}

bool FakeUploads::NameAllowed(const std::string& name) {
  // A leading dot rules out "." and ".."; with the allowed characters, no name can contain '/'.
  if (name.empty() || name.size() > 200 || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

void FakeUploads::SetStoreFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(mutex_);
  store_ = folder;
}

bool FakeUploads::StoreBytes(const std::string& name, long long offset, const std::string& bytes,
                             bool fresh) {
  const std::string path = store_ + "/" + name;
  // Without O_TRUNC, earlier blocks of a resumed file stay; writing past the end leaves a gap of
  // zeros.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_TRUNC : 0), 0600);
  if (fd < 0) return false;
  bool ok = true;
  // pwrite at offset + done lets a partial write continue where it stopped, without a shared file
  // position.
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset) + static_cast<off_t>(done));
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // Nothing is synced here; Save calls SyncStore before it writes the ranges down.
  return ::close(fd) == 0 && ok;
}

std::vector<FakeUploads::Kept> FakeUploads::Keep() {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<Kept> kept;
  for (const auto& entry : files_) {
    // Entries with no bytes received are skipped, such as those created only by requests the
    // policy failed.
    if (entry.second.ranges.empty()) continue;
    kept.push_back(Kept{entry.first, entry.second.total, entry.second.ranges});
  }
  return kept;
}

bool FakeUploads::Restore(const Kept& kept) {
  if (!NameAllowed(kept.name) || kept.total < 0) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  if (store_.empty()) return false;
  std::ifstream in(store_ + "/" + kept.name, std::ios::binary | std::ios::ate);
  // A missing file counts as 0 bytes: all its ranges are cut away, but the entry and its total
  // remain.
  const long long stored = in ? static_cast<long long>(in.tellg()) : 0;
  File& file = files_[kept.name];
  // Resetting the entry drops bytes or ranges that were preloaded or received before the restore.
  file = File();
  file.total = kept.total;
  for (const auto& range : kept.ranges) {
    const long long start = range.first;
    // Each range is cut to what is on disk: a saved [0,500) with a 300-byte file becomes [0,300),
    // and a range starting at 300 or later is dropped.
    const long long end = std::min({range.second, stored, kept.total});
    if (start >= 0 && start < end) AddRange(file, start, end);
  }
  return true;
}

void FakeUploads::SyncStore() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (store_.empty()) return;
  for (const auto& entry : files_) {
    const int fd = ::open((store_ + "/" + entry.first).c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened is skipped, such as an entry whose requests never stored any
    // bytes.
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::close(fd);
  }
}

void InstallUploadRoutes(FakeSite& site) {
  // The handlers hold site by reference, so the site must outlive its routes.
  site.Route("POST", "/upload/[^/]+", [&site](const FakeRequest& req, httplib::Response& res) {
    FakeUploads::Of(site).HandleBlock(req, res);
  });
  // Upload address of a new file: a fresh server file name each time.
  site.Route("GET", "/get_vupload_url", [&site](const FakeRequest& req, httplib::Response& res) {
    // Only the presence of access_key is checked, not whether the key is known or unexpired.
    if (req.Param("access_key").empty()) {
      FakeSite::ReplyJson(res, R"({"code":-101,"message":"not logged in"})");
      return;
    }
    std::string name = "v" + FakeSite::RandomHex(8) + ".mp4";
    nlohmann::json reply = {
        {"code", 0}, {"url", FakeUploads::UrlFor(site, name)}, {"file_name", name}};
    FakeSite::ReplyJson(res, reply.dump());
  });
}
