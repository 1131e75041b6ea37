// The engine's saves while files upload: which rows it writes, and when,
// through the store seam, with a clock that moves as the site takes blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "server/upload/VideoUploadManager.h"
#include "support/TestUtil.h"
#include "server/UploadTestSupport.h"

namespace {

using upload_test::ProgressLog;
using upload_test::UploadFixture;
// Block size and the unit Row prints offsets in: an offset of 3145728 prints as 3.
constexpr qint64 kBlock = 1048576;

// Each row drives one run of WritesTheRowsThatMoved; writes lists the expected saves in order.
struct SaveCase {
  const char* name;
  int upload_count;
  int started;         // files 1..started are started, in order
  int added;           // further files only handed over
  int blocks;          // blocks per file
  qint64 ms_per_block; // the clock moves this much with each block request
  long long fail_at;   // block start whose every attempt fails, or -1
  // Each write "|"-separated; a write's rows ","-separated as
  // "id:MiB" + "f" (finished) + "p" (paused).
  const char* writes;
};

// Worked example for the slow case: at 2000 ms per request the clock reads 6000 after block 3, so
// 1:3 is written; 1:6 follows at 12000. At 100 ms per request, 16 MiB take 1600 ms; at 10 ms they
// take only 160 ms, so only the end is written.
const SaveCase kCases[] = {
    {"a fast file is written once, when it finishes", 5, 1, 0, 8, 0, -1, "1:8f"},
    {"a slow line is written every five seconds", 5, 1, 0, 8, 2000, -1, "1:3|1:6|1:8f"},
    {"a fast line every 16 MiB once a second passed", 5, 1, 0, 40, 100, -1, "1:16|1:32|1:40f"},
    {"never more than once a second", 5, 1, 0, 40, 10, -1, "1:40f"},
    {"a file handed over but not moving is not written", 5, 1, 1, 6, 2000, -1, "1:3|1:6f"},
    {"each file when it ends, the waiting one unwritten", 1, 2, 0, 3, 0, -1, "1:3f|2:3f"},
    {"a failed block writes the confirmed offset at once", 5, 1, 0, 6, 0, 2 * kBlock, "1:2p"},
};

class UploadProgressSaveTest : public UploadFixture,
                               public ::testing::WithParamInterface<SaveCase> {};

// Offsets that are not whole blocks print in bytes with a "B" suffix, so they can never match a
// block count in writes.
std::string Row(const uploadInfo& record) {
  std::string text = std::to_string(record.id) + ":";
  if (record.offset % kBlock == 0) text += std::to_string(record.offset / kBlock);
  else text += std::to_string(record.offset) + "B";
  if (record.finished) text += "f";
  if (record.paused) text += "p";
  return text;
}

TEST_P(UploadProgressSaveTest, WritesTheRowsThatMoved) {
  const SaveCase& c = GetParam();
  // Atomic because the site's policy moves it while the engine's clock callback reads it.
  std::atomic<qint64> now{0};
  uploads_.SetPolicy([&](const UploadAttempt& attempt) {
    // The clock moves when each block is requested, before its reply, so the save check after a
    // block sees that block's time.
    now += c.ms_per_block;
    UploadAnswer answer;
    // Every attempt at this start drops, so the block fails; the case expects its confirmed
    // offset, 2 MiB, written paused.
    if (attempt.start == c.fail_at) answer.fault = UploadFault::kDrop;
    return answer;
  });

  // Guards writes and ahead, which the save callback fills and the test reads at the end.
  std::mutex mutex;
  std::vector<std::string> writes;
  std::vector<std::string> ahead;  // rows written past what the site held
  auto engine = std::make_shared<VideoUploadManager>();
  ProgressLog log;
  log.Attach(engine.get());
  engine->SetProgressSaveForTesting(
      [&] { return now.load(); },
      [&](const std::map<qint64, uploadInfo>& rows) {
        std::lock_guard<std::mutex> guard(mutex);
        std::string text;
        for (const auto& entry : rows) {
          if (!text.empty()) text += ",";
          text += Row(entry.second);
          // A row's offset must never exceed what the site holds for that file.
          if (entry.second.offset > uploads_.Held(entry.second.filename)) {
            ahead.push_back(Row(entry.second));
          }
        }
        writes.push_back(text);
      });
  engine->SetUploadCount(c.upload_count);
  engine->Init();

  std::vector<uploadInfo> records;
  for (int id = 1; id <= c.started + c.added; ++id) {
    records.push_back(MakeFile(id, c.blocks * kBlock));
    engine->AddUpload(records.back());
  }
  // Files past started are only handed over, never started.
  for (int id = 1; id <= c.started; ++id) engine->StartUpload(records[id - 1]);
  const int expected_ends = c.started;
  ASSERT_TRUE(testutil::WaitUntil([&] {
    int ended = 0;
    for (int id = 1; id <= c.started; ++id) {
      // A file counts as ended when it either finished or reported the failed status.
      if (log.Finished(id) || log.HasStatus(id, "<font color='#ff709f' font-size='14px'>upload failed</font>")) ++ended;
    }
    return ended == expected_ends;
  }));
  // StopAll makes the final save; the test waits for it before comparing.
  engine->StopAll();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log.saved > 0; }));

  std::string joined;
  {
    std::lock_guard<std::mutex> guard(mutex);
    for (const std::string& w : writes) joined += (joined.empty() ? "" : "|") + w;
  }
  EXPECT_EQ(joined, c.writes);
  std::lock_guard<std::mutex> guard(mutex);
  // The message is built only on failure, when ahead is non-empty, so front() has an element.
  EXPECT_TRUE(ahead.empty()) << ahead.front();
  engine.reset();
}

INSTANTIATE_TEST_SUITE_P(Table, UploadProgressSaveTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                           // Test names are built from the index, because the case descriptions
                           // contain spaces.
                           return "Case" + std::to_string(info.index);
                         });

}  // namespace
