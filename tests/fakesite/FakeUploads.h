// The stand-in upload server: the member server's upload addresses and the
// block endpoint "/upload/<file name>". Each block is a multipart POST whose
// "files[]" part holds the bytes named by its Content-Range header; the site
// writes them at their offset into the file it assembles and answers with
// the bytes it holds from the start of the file in "files"[0]."size".
//
// Tests reach the state with FakeUploads::Of(site) and can make attempts
// fail, be refused, be dropped or report another size, and hold attempts
// until released.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fakesite/FakeSite.h"

// One block request as the upload endpoint saw it (content left out).
struct UploadAttempt {
  std::string name;       // the file name in the address
  long long start = -1;   // Content-Range
  long long end = -1;
  long long total = -1;
  int number = 0;         // 1-based count of block requests to the site
  std::string content_range;
  std::string content_disposition;
  std::string part_filename;
  std::string part_content_type;
  std::vector<std::string> empty_parts;  // names of the other parts that are empty, sorted
};

enum class UploadFault {
  kNone,    // store the block, answer 200 with the size held
  kFail,    // do not store, answer 500 with the size held
  kRefuse,  // do not store, answer 403 without any size
  kDrop,    // do not store, break the connection in the middle of the answer
};

struct UploadAnswer {
  UploadFault fault = UploadFault::kNone;
  long long report_size = -1;  // >= 0: reported in place of the size held (200 or 500)
  bool omit_size = false;      // answer {"code":0} without "files"
};

class FakeUploads {
 public:
  using Policy = std::function<UploadAnswer(const UploadAttempt&)>;

  static FakeUploads& Of(FakeSite& site);
  // The address blocks of name go to.
  static std::string UrlFor(FakeSite& site, const std::string& name);

  // Decides every later attempt; null: store every block.
  void SetPolicy(Policy policy);
  // While held, block requests wait (before anything is stored or answered).
  void Hold();
  // Holds from the number-th block request on (counted from the site's
  // start, 1-based); the requests before it go through.
  void HoldFrom(int number);
  void Release();
  // Number of block requests waiting in Hold.
  int Waiting();
  // Without content the site only counts what it holds (benchmarks).
  void SetKeepContent(bool keep);
  // The site already holds bytes (the start of a file of total bytes), as if
  // an earlier run had sent them.
  void Preload(const std::string& name, const std::string& bytes, long long total);

  std::vector<UploadAttempt> Attempts();
  // Bytes assembled so far for name, up to its total size.
  std::string Content(const std::string& name);
  // Bytes held contiguously from offset 0.
  long long Held(const std::string& name);
  // Files whose every byte has arrived.
  int CompleteFiles();
  std::string Md5(const std::string& name);

  // Where pacing reads the time and how it waits until a given time. Both
  // or neither: without both, the steady clock and a real sleep (tests pass
  // their own pair, so that no due time depends on the machine's speed).
  using Clock = std::chrono::steady_clock;
  struct PaceTimer {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleep_until;
  };
  // Accepted block bytes are paced to bytes_per_second over all files (0: no
  // limit): a block is answered once its share of time has passed.
  void SetRateLimit(long long bytes_per_second, PaceTimer timer = PaceTimer());

  // Keeps the bytes of every file in folder (a file each, named like the
  // upload) instead of in memory. Upload names other than letters, digits,
  // '.', '_' and '-' (not leading '.') are then refused.
  void SetStoreFolder(const std::string& folder);
  // What the site holds of each file, for keeping it across starts.
  struct Kept {
    std::string name;
    long long total = 0;
    std::map<long long, long long> ranges;  // start -> end (exclusive)
  };
  std::vector<Kept> Keep();
  // Takes up a kept file whose bytes are in the store folder; ranges past
  // the stored file's length are cut off. False for a name not allowed.
  bool Restore(const Kept& kept);
  // Flushes the stored files to disk (before their ranges are written down).
  void SyncStore();
  static bool NameAllowed(const std::string& name);

  // The block endpoint (called by the site's route).
  void HandleBlock(const FakeRequest& request, httplib::Response& response);

 private:
  struct File {
    std::string data;
    std::map<long long, long long> ranges;  // start -> end (exclusive), merged
    long long total = 0;
    long long held = 0;
  };
  static void AddRange(File& file, long long start, long long end);

  std::mutex mutex_;
  std::condition_variable held_cv_;
  bool hold_ = false;
  int hold_from_ = 0;  // > 0: requests from this number on are held
  int waiting_ = 0;
  bool keep_content_ = true;
  Policy policy_;
  int attempts_count_ = 0;
  std::vector<UploadAttempt> attempts_;
  std::map<std::string, File> files_;
  std::string store_;  // folder of the bytes; empty: in memory
  long long rate_ = 0;
  PaceTimer timer_;
  Clock::time_point next_free_{};
  // Paces a block of size bytes (called without the lock held).
  void Pace(long long size);
  // Writes bytes at offset into the stored file of name.
  bool StoreBytes(const std::string& name, long long offset, const std::string& bytes,
                  bool fresh);
};
