#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/LoggedOutFlag.h"
#include "server/upload/UploadTaskExecutor.h"
#include "platform/WaitableEvent.h"
#include "server/upload/VideoUploadManager.h"
#include "support/TestUtil.h"
#include "server/UploadTestSupport.h"

namespace {

using upload_test::ProgressLog;
using upload_test::UploadFixture;
constexpr qint64 kBlock = 1048576;

// "speed:" followed by a speed text and nothing else.
bool IsSpeedArgs(const std::string& args) {
  static const QRegularExpression shape(QStringLiteral("^speed:(小于1KB/S|\\d+[KMG]B/S)$"));
  return shape.match(QString::fromStdString(args)).hasMatch();
}

class VideoUploadManagerTest : public UploadFixture {
 protected:
  VideoUploadManagerTest() : engine_(std::make_shared<VideoUploadManager>()) {
    log_.Attach(engine_.get());
    engine_->Init();
  }
  ~VideoUploadManagerTest() override {
    uploads_.Release();
    engine_->StopAll();
    testutil::WaitUntil([&] { return log_.saved > 0; });
    engine_.reset();
  }

  void Start(const uploadInfo& record) {
    engine_->AddUpload(record);
    engine_->StartUpload(record);
  }
  bool AllFinished(const std::vector<uploadInfo>& records) {
    for (const uploadInfo& r : records)
      if (!log_.Finished(r.id)) return false;
    return true;
  }
  // Where each request for the blocks of name started, in order.
  std::vector<qint64> StartsOf(const std::string& name) {
    std::vector<qint64> starts;
    for (const UploadAttempt& a : AttemptsOf(name)) starts.push_back(a.start);
    return starts;
  }
  void ExpectArrivedWhole(const uploadInfo& record) {
    EXPECT_EQ(uploads_.Held(record.filename), record.filesize) << record.filename;
    EXPECT_EQ(uploads_.Md5(record.filename), LocalMd5(record)) << record.filename;
  }

  std::shared_ptr<VideoUploadManager> engine_;
  ProgressLog log_;
};

TEST_F(VideoUploadManagerTest, SixthFileWaitsUntilOneOfFiveEnds) {
  uploads_.Hold();
  std::vector<uploadInfo> records;
  for (qint64 id = 1; id <= 6; ++id) {
    records.push_back(MakeFile(id, kBlock));
    Start(records.back());
  }
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 5 && log_.HasStatus(6, "pending"); }));
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(uploads_.Waiting(), 5);
  EXPECT_TRUE(AttemptsOf("f6.mp4").empty());
  auto sixth = log_.For(6);
  ASSERT_EQ(sixth.size(), 1u);
  EXPECT_EQ(sixth[0].percent, 0);
  EXPECT_FALSE(sixth[0].failed);
  EXPECT_TRUE(sixth[0].remaining.isEmpty());

  uploads_.Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return AllFinished(records); }));
  // The sixth file's block went out only after the first five.
  auto attempts = uploads_.Attempts();
  ASSERT_EQ(attempts.size(), 6u);
  EXPECT_EQ(attempts.back().name, "f6.mp4");
  for (const uploadInfo& r : records) ExpectArrivedWhole(r);
  // A one-block file: one progress signal, 100 percent, "upload success".
  auto first = log_.For(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].percent, 100);
  EXPECT_EQ(first[0].status, "upload success");
  EXPECT_EQ(first[0].record.offset, kBlock);
}

TEST_F(VideoUploadManagerTest, PauseFreesTheSlotAndTheBlockInFlightReportsPaused) {
  uploads_.Hold();
  std::vector<uploadInfo> records;
  for (qint64 id = 1; id <= 6; ++id) {
    records.push_back(MakeFile(id, 2 * kBlock));
    Start(records.back());
  }
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 5; }));
  engine_->PauseUpload(1);
  // The waiting file starts at once, before the paused file's block returns.
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 6; }));
  uploads_.Release();
  std::vector<uploadInfo> others(records.begin() + 1, records.end());
  ASSERT_TRUE(testutil::WaitUntil([&] { return AllFinished(others) && log_.HasStatus(1, "paused"); }));
  testutil::PumpEvents(std::chrono::milliseconds(50));
  auto paused = log_.For(1);
  ASSERT_EQ(paused.size(), 1u);
  EXPECT_EQ(paused[0].percent, 50);
  EXPECT_EQ(paused[0].record.offset, kBlock);
  EXPECT_TRUE(paused[0].record.paused);
  EXPECT_EQ(AttemptsOf("f1.mp4").size(), 1u);  // no further block

  // Continuing goes on from the stored offset.
  engine_->ContinueUpload(1);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(1); }));
  auto attempts = AttemptsOf("f1.mp4");
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[1].start, kBlock);
  ExpectArrivedWhole(records[0]);
}

TEST_F(VideoUploadManagerTest, PauseAndContinueWhileABlockIsOnTheWayKeepOneChain) {
  uploads_.Hold();
  uploadInfo record = MakeFile(1, 2 * kBlock);
  Start(record);
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1; }));
  engine_->PauseUpload(1);
  engine_->ContinueUpload(1);
  testutil::PumpEvents(std::chrono::milliseconds(100));
  // The block on the way carries the chain on; no second copy of it goes out.
  EXPECT_EQ(uploads_.Waiting(), 1);
  uploads_.Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(1); }));
  ASSERT_TRUE(testutil::WaitUntil([&] { return ReportCount("uploadtool_upload_success") == 1; }));
  testutil::PumpEvents(std::chrono::milliseconds(100));
  auto attempts = AttemptsOf("f1.mp4");
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[0].start, 0);
  EXPECT_EQ(attempts[1].start, kBlock);
  // Finished once: one "upload success" signal and one usage event.
  auto events = log_.For(1);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].record.paused);
  EXPECT_EQ(events[0].percent, 50);
  EXPECT_EQ(events[1].status, "upload success");
  EXPECT_EQ(ReportCount("uploadtool_upload_success"), 1);
  ExpectArrivedWhole(record);
}

TEST_F(VideoUploadManagerTest, ABlockOfAReplacedFileNeitherFinishesNorMovesItsSuccessor) {
  uploads_.Hold();
  uploadInfo old_file = MakeFile(1, kBlock);  // its only block is on the way
  Start(old_file);
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1; }));
  // The part's file is replaced: same id, another file and address.
  engine_->DeleteUpload(1);
  uploadInfo new_file = MakeFile(1, 2 * kBlock + 5, ".flv");
  Start(new_file);
  testutil::PumpEvents(std::chrono::milliseconds(100));
  uploads_.Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(1); }));
  testutil::PumpEvents(std::chrono::milliseconds(100));
  std::vector<ProgressLog::Event> finished;
  for (const ProgressLog::Event& e : log_.For(1))
    if (e.record.finished) finished.push_back(e);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].record.filepath, new_file.filepath);
  EXPECT_EQ(finished[0].record.offset, new_file.filesize);
  auto attempts = AttemptsOf("f1.flv");
  ASSERT_EQ(attempts.size(), 3u);
  for (size_t i = 0; i < attempts.size(); ++i) EXPECT_EQ(attempts[i].start, kBlock * static_cast<qint64>(i));
  ExpectArrivedWhole(new_file);
}

TEST_F(VideoUploadManagerTest, ChangingTheUploadCountStopsAndStartsNothingByItself) {
  engine_->SetUploadCount(2);
  uploads_.Hold();
  std::vector<uploadInfo> records;
  for (qint64 id = 1; id <= 3; ++id) records.push_back(MakeFile(id, 2 * kBlock));
  Start(records[0]);
  Start(records[1]);
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 2; }));
  engine_->SetUploadCount(1);
  Start(records[2]);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.HasStatus(3, "pending"); }));
  // Raising the count starts no waiting file by itself.
  engine_->SetUploadCount(3);
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(uploads_.Waiting(), 2);
  EXPECT_TRUE(AttemptsOf("f3.mp4").empty());
  // Lowered again below the two running files: both go on to the end, and
  // the waiting file starts only when both have ended.
  engine_->SetUploadCount(1);
  uploads_.Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return AllFinished(records); }));
  auto attempts = uploads_.Attempts();
  ASSERT_EQ(attempts.size(), 6u);
  EXPECT_EQ(attempts[4].name, "f3.mp4");
  EXPECT_EQ(attempts[5].name, "f3.mp4");
  for (const uploadInfo& r : records) ExpectArrivedWhole(r);
}

// A file paused while it waits in the queue has no block whose return
// would say so: the pause itself reports it paused, at once, and it does
// not start when the slot frees.
TEST_F(VideoUploadManagerTest, AFilePausedInTheQueueIsReportedPausedAtOnce) {
  engine_->SetUploadCount(1);
  uploads_.Hold();
  uploadInfo running = MakeFile(1, kBlock);
  uploadInfo queued = MakeFile(2, kBlock);
  Start(running);
  Start(queued);
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1 && log_.HasStatus(2, "pending"); }));
  engine_->PauseUpload(2);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.HasStatus(2, "paused"); }));
  EXPECT_TRUE(log_.For(2).back().record.paused);
  uploads_.Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(1); }));
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_TRUE(AttemptsOf("f2.mp4").empty());
}

TEST_F(VideoUploadManagerTest, ProgressOfAMultiBlockFile) {
  uploadInfo record = MakeFile(1, 2500000);
  Start(record);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(1); }));
  auto events = log_.For(1);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].percent, 41);  // 1048576 / 2500000
  EXPECT_EQ(events[0].record.offset, kBlock);
  EXPECT_TRUE(events[0].status.endsWith("B/S")) << events[0].status.toStdString();
  EXPECT_TRUE(events[0].remaining.startsWith("-")) << events[0].remaining.toStdString();
  EXPECT_EQ(events[1].percent, 83);
  EXPECT_EQ(events[2].percent, 100);
  EXPECT_EQ(events[2].status, "upload success");
  EXPECT_TRUE(events[2].record.finished);
  EXPECT_FALSE(events[2].record.paused);
  ExpectArrivedWhole(record);
}

// Answers the first request for the block of name at start with answer, and
// every other request as usual.
FakeUploads::Policy AnswerOnce(const std::string& name, qint64 start, UploadAnswer answer) {
  auto used = std::make_shared<std::atomic<bool>>(false);
  return [name, start, answer, used](const UploadAttempt& a) {
    return a.name == name && a.start == start && !used->exchange(true) ? answer : UploadAnswer();
  };
}

// Replies to a file's second block that do not confirm it: a reply without
// a size, an error status without one, and an error status whose size would
// send the file back to its start.
struct Unconfirmed {
  const char* name;
  UploadAnswer answer;
};
std::vector<Unconfirmed> UnconfirmedReplies() {
  UploadAnswer no_size;
  no_size.omit_size = true;
  UploadAnswer refused;
  refused.fault = UploadFault::kRefuse;
  UploadAnswer error_with_size;
  error_with_size.fault = UploadFault::kFail;
  error_with_size.report_size = 0;
  return {{"no size", no_size},
          {"error status without a size", refused},
          {"error status with a size", error_with_size}};
}

struct SizeReplyCase {
  const char* name;
  UploadAnswer second_answer;
  std::vector<qint64> starts;
};

// Only the size in a successful reply moves the next block, back as well;
// a reply that confirms nothing is made again at the same offset.
TEST_F(VideoUploadManagerTest, ServerSizeBoundsTheNextBlock) {
  UploadAnswer short_size;
  short_size.report_size = 500000;
  std::vector<SizeReplyCase> cases = {
      {"short size", short_size, {0, kBlock, 500000, 500000 + kBlock}}};
  for (const Unconfirmed& u : UnconfirmedReplies())
    cases.push_back({u.name, u.answer, {0, kBlock, kBlock, 2 * kBlock}});
  qint64 id = 1;
  for (const SizeReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    uploadInfo record = MakeFile(id++, 2 * kBlock + 10);
    uploads_.SetPolicy(AnswerOnce(record.filename, kBlock, c.second_answer));
    Start(record);
    ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(record.id); }));
    EXPECT_EQ(StartsOf(record.filename), c.starts);
    ExpectArrivedWhole(record);
  }
}

// A site that never confirms a block fails the file there after four
// attempts, paused at that block's start, instead of sending it for ever.
TEST_F(VideoUploadManagerTest, ABlockTheSiteNeverConfirmsFailsTheFileAtThatBlock) {
  qint64 id = 1;
  for (const Unconfirmed& u : UnconfirmedReplies()) {
    SCOPED_TRACE(u.name);
    uploadInfo record = MakeFile(id++, 3 * kBlock);
    uploads_.SetPolicy([name = record.filename, answer = u.answer](const UploadAttempt& a) {
      return a.name == name && a.start == kBlock ? answer : UploadAnswer();
    });
    Start(record);
    ASSERT_TRUE(testutil::WaitUntil([&] {
      const auto events = log_.For(record.id);
      return !events.empty() && events.back().failed;
    }));
    testutil::PumpEvents(std::chrono::milliseconds(50));
    const ProgressLog::Event failed = log_.For(record.id).back();
    EXPECT_TRUE(failed.failed);
    EXPECT_TRUE(failed.record.paused);
    EXPECT_EQ(failed.record.offset, kBlock);
    EXPECT_EQ(failed.percent, 33);
    EXPECT_EQ(StartsOf(record.filename), (std::vector<qint64>{0, kBlock, kBlock, kBlock, kBlock}));
  }
}

TEST_F(VideoUploadManagerTest, ContinueStartsNothingForAFinishedOrRunningFile) {
  uploadInfo done = MakeFile(1, 1000);
  Start(done);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(1); }));
  uploads_.Hold();
  uploadInfo running = MakeFile(2, 2 * kBlock);
  Start(running);
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1; }));
  engine_->ContinueUpload(1);
  engine_->ContinueUpload(2);
  engine_->StartUpload(running);
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(uploads_.Waiting(), 1);
  uploads_.Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(2); }));
  EXPECT_EQ(AttemptsOf("f1.mp4").size(), 1u);
  EXPECT_EQ(AttemptsOf("f2.mp4").size(), 2u);
  EXPECT_EQ(log_.For(1).size(), 1u);
  ExpectArrivedWhole(running);
}

TEST_F(VideoUploadManagerTest, AFileWaitingInTheQueueIsQueuedOnce) {
  engine_->SetUploadCount(1);
  uploads_.Hold();
  uploadInfo first = MakeFile(1, 2 * kBlock);
  uploadInfo second = MakeFile(2, 2 * kBlock);
  Start(first);
  Start(second);
  engine_->ContinueUpload(2);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.For(2).size() == 2; }));
  uploads_.Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(1) && log_.Finished(2); }));
  testutil::PumpEvents(std::chrono::milliseconds(50));
  // One block chain for the second file: each block sent once.
  EXPECT_EQ(AttemptsOf("f2.mp4").size(), 2u);
  ExpectArrivedWhole(second);
}

// A file paused while it waits in the queue stays paused when a slot
// frees: the next file waiting behind it starts instead; a start later
// sends it.
TEST_F(VideoUploadManagerTest, AFilePausedWhileWaitingIsNotStartedBySlotsThatFree) {
  engine_->SetUploadCount(1);
  uploads_.Hold();
  uploadInfo first = MakeFile(1, kBlock);
  uploadInfo paused = MakeFile(2, kBlock);
  uploadInfo third = MakeFile(3, kBlock);
  Start(first);
  Start(paused);
  Start(third);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.HasStatus(3, "pending"); }));
  engine_->PauseUpload(2);
  uploads_.Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(1) && log_.Finished(3); }));
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_TRUE(AttemptsOf("f2.mp4").empty());
  EXPECT_FALSE(log_.Finished(2));

  engine_->ContinueUpload(2);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(2); }));
  ExpectArrivedWhole(paused);
}

// A block reply that never ends is cut at the JSON reply limit: the block
// fails (and is tried again) instead of filling memory.
TEST_F(VideoUploadManagerTest, ABlockReplyThatNeverEndsFailsTheBlock) {
  uploadInfo file = MakeFile(1, 1000);
  site_.SetDamage(FakeDamage::kHugeBody);
  Start(file);
  ASSERT_TRUE(testutil::WaitUntil([&] {
    for (const auto& e : log_.For(1))
      if (e.failed) return true;
    return false;
  }));
  site_.SetDamage(FakeDamage::kNone);
  EXPECT_TRUE(log_.For(1).back().record.paused);
  EXPECT_FALSE(log_.Finished(1));
}

TEST_F(VideoUploadManagerTest, FailedBlockPausesTheFileAndStartsTheNext) {
  engine_->SetUploadCount(1);
  uploadInfo failing = MakeFile(1, 3 * kBlock);
  uploadInfo waiting = MakeFile(2, 1000);
  // The second block of the first file breaks four times in a row.
  uploads_.SetPolicy([](const UploadAttempt& a) {
    UploadAnswer answer;
    if (a.name == "f1.mp4" && a.start == kBlock && a.number <= 5) answer.fault = UploadFault::kDrop;
    return answer;
  });
  Start(failing);
  Start(waiting);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(2); }));
  ASSERT_TRUE(testutil::WaitUntil([&] {
    for (const auto& e : log_.For(1))
      if (e.failed) return true;
    return false;
  }));
  auto events = log_.For(1);
  const auto& failed = events.back();
  EXPECT_TRUE(failed.failed);
  EXPECT_EQ(failed.percent, 33);
  EXPECT_EQ(failed.status, "<font color='#ff709f' font-size='14px'>upload failed</font>");
  EXPECT_TRUE(failed.record.paused);
  EXPECT_EQ(failed.record.offset, kBlock);
  EXPECT_EQ(AttemptsOf("f1.mp4").size(), 5u);  // one block, then four attempts
  // The other file's success record travels on its own post: waited for too.
  ASSERT_TRUE(testutil::WaitUntil([&] {
    return ReportCount("uploadtool_upload_break") == 4 && ReportCount("uploadtool_upload_fail") == 1 &&
           ReportCount("uploadtool_upload_success") == 1;
  }));
  EXPECT_EQ(ReportArgs("uploadtool_upload_fail"),
            std::vector<std::string>{"filename:f1.mp4;speed:小于1KB/S;filesize:3145728"});
  auto success = ReportArgs("uploadtool_upload_success");  // the 1000-byte file
  ASSERT_EQ(success.size(), 1u);
  EXPECT_TRUE(IsSpeedArgs(success[0])) << success[0];

  engine_->ContinueUpload(1);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(1); }));
  ExpectArrivedWhole(failing);
}

TEST_F(VideoUploadManagerTest, NoSizeOnDiskGivesZeroPercentAndNoSuccess) {
  engine_->SetUploadCount(1);
  uploads_.Hold();
  uploadInfo vanishing = MakeFile(1, 2 * kBlock);
  uploadInfo missing = MakeFile(2, 100);
  QFile::remove(QString::fromStdWString(missing.filepath));
  Start(vanishing);
  Start(missing);
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1 && log_.HasStatus(2, "pending"); }));
  EXPECT_EQ(log_.For(2)[0].percent, 0);
  // The file goes away while its first block is on the way: that block
  // cannot finish it.
  QFile::remove(QString::fromStdWString(vanishing.filepath));
  uploads_.Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.For(1).size() == 1 && log_.For(2).size() == 2; }));
  auto first = log_.For(1)[0];
  EXPECT_TRUE(first.failed);
  EXPECT_EQ(first.percent, 0);
  EXPECT_FALSE(first.record.finished);
  EXPECT_TRUE(first.record.paused);
  EXPECT_EQ(first.record.offset, 0);
  // The missing file started in the freed slot and failed without a request.
  auto second = log_.For(2)[1];
  EXPECT_TRUE(second.failed);
  EXPECT_EQ(second.percent, 0);
  EXPECT_TRUE(AttemptsOf("f2.mp4").empty());
}

TEST_F(VideoUploadManagerTest, FiveSecondEventOnlyWhenTheFileGoesOn) {
  uploadInfo ends_there = MakeFile(1, 5 * kBlock + 1);
  Start(ends_there);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(1); }));
  ASSERT_TRUE(testutil::WaitUntil([&] { return ReportCount("uploadtool_upload_success") == 1; }));
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(ReportCount("uploadtool_upload_5sec"), 0);

  uploadInfo goes_on = MakeFile(2, 6 * kBlock + 1);
  Start(goes_on);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log_.Finished(2); }));
  ASSERT_TRUE(testutil::WaitUntil([&] { return ReportCount("uploadtool_upload_success") == 2; }));
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(ReportCount("uploadtool_upload_5sec"), 1);
  for (const char* eid : {"uploadtool_upload_5sec", "uploadtool_upload_success"}) {
    for (const std::string& args : ReportArgs(eid)) EXPECT_TRUE(IsSpeedArgs(args)) << eid << " " << args;
  }
}

TEST_F(VideoUploadManagerTest, FlakyServerStillGetsEveryFileWhole) {
  // Every third block request fails: in turn an error status that keeps
  // what the site holds, and a connection broken in mid-answer.
  uploads_.SetPolicy([](const UploadAttempt& a) {
    UploadAnswer answer;
    if (a.number % 3 == 0) {
      answer.fault = (a.number / 3) % 2 ? UploadFault::kFail : UploadFault::kDrop;
    }
    return answer;
  });
  // A file that fails four times in a row is continued, as the file row's
  // automatic retry does.
  int continued = 0;
  log_.on_event = [&](const ProgressLog::Event& e) {
    if (e.failed) {
      ++continued;
      engine_->ContinueUpload(e.record.id);
    }
  };
  std::vector<uploadInfo> records = {MakeFile(1, 3 * kBlock + 12345), MakeFile(2, 2 * kBlock),
                                     MakeFile(3, 5 * kBlock + 1), MakeFile(4, 777),
                                     MakeFile(5, 4 * kBlock - 1), MakeFile(6, kBlock + 1)};
  for (const uploadInfo& r : records) Start(r);
  ASSERT_TRUE(testutil::WaitUntil([&] { return AllFinished(records); }, std::chrono::seconds(60)));
  for (const uploadInfo& r : records) ExpectArrivedWhole(r);
  int failures = 0;
  for (const UploadAttempt& a : uploads_.Attempts()) failures += a.number % 3 == 0;
  EXPECT_GT(failures, 5);
  RecordProperty("continued", continued);
}

// A logged-in user whose parts live in the archive store and its database.
class UploadResumeTest : public UploadFixture {
 protected:
  UploadResumeTest() {
    // Start from this test's data folder, whatever earlier tests left.
    Singleton<ArchiveStore>::Destroy();
    Singleton<DBHelper>::Destroy();
    Profile::GetInstance()->SetCurrentUser("tester", 5150, 100, "key", true);
    LoggedOutFlag = false;
  }
  ~UploadResumeTest() override {
    Singleton<ArchiveStore>::Destroy();
    Singleton<DBHelper>::Destroy();
    LoggedOutFlag = true;
  }

  // A part in the store whose upload is a fresh local file of size bytes.
  uploadInfo AddPart(qint64 size) {
    ugcInfo archive;
    archive.title = "archive";
    ArchiveStore::GetInstance()->AddUgcInfo(archive);
    videoInfo part;
    part.tree_id = archive.id;
    ArchiveStore::GetInstance()->AddVideoInfo(part);
    part.upload = MakeFile(part.upload.id, size);
    ArchiveStore::GetInstance()->SetUploadState(part.upload.id, part.upload);
    return part.upload;
  }
};

TEST_F(UploadResumeTest, StopAllMidUploadThenANewEngineFinishesFromTheSavedRecords) {
  std::vector<uploadInfo> records;
  for (int i = 0; i < 3; ++i) records.push_back(AddPart(6 * kBlock + 1000 * i));
  {
    auto engine = std::make_shared<VideoUploadManager>();
    ProgressLog log;
    log.Attach(engine.get());
    engine->Init();
    for (const uploadInfo& r : records) {
      engine->AddUpload(r);
      engine->StartUpload(r);
    }
    ASSERT_TRUE(testutil::WaitUntil([&] {
      for (const uploadInfo& r : records)
        if (log.For(r.id).empty()) return false;
      return true;
    }));
    // The blocks in flight stay in flight while the engine stops.
    uploads_.Hold();
    engine->StopAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(log.saved, 0);
    uploads_.Release();
    ASSERT_TRUE(testutil::WaitUntil([&] { return log.saved == 1; }));
  }

  // As after a restart: the records come back from the database.
  Singleton<ArchiveStore>::Destroy();
  ArchiveStore::GetInstance()->Reload();
  std::map<qint64, videoInfo> parts = ArchiveStore::GetInstance()->GetAllVideoInfo();
  ASSERT_EQ(parts.size(), records.size());
  int unfinished = 0;
  for (const auto& entry : parts) {
    const uploadInfo& saved = entry.second.upload;
    EXPECT_EQ(saved.upload_url, FakeUploads::UrlFor(site_, saved.filename));
    if (!saved.finished) {
      ++unfinished;
      EXPECT_GT(saved.offset, 0);
      EXPECT_LT(saved.offset, saved.filesize);
    }
  }
  ASSERT_GT(unfinished, 0);

  const size_t attempts_before = uploads_.Attempts().size();
  auto engine = std::make_shared<VideoUploadManager>();
  ProgressLog log;
  log.Attach(engine.get());
  engine->Init();
  for (const auto& entry : parts) {
    if (entry.second.upload.finished) continue;
    engine->AddUpload(entry.second.upload);
    engine->StartUpload(entry.second.upload);
  }
  ASSERT_TRUE(testutil::WaitUntil([&] {
    for (const auto& entry : parts)
      if (!entry.second.upload.finished && !log.Finished(entry.first)) return false;
    return true;
  }));
  // Each file went on from its saved offset.
  std::vector<UploadAttempt> attempts = uploads_.Attempts();
  for (const auto& entry : parts) {
    const uploadInfo& saved = entry.second.upload;
    if (saved.finished) continue;
    for (size_t i = attempts_before; i < attempts.size(); ++i) {
      if (attempts[i].name != saved.filename) continue;
      EXPECT_EQ(attempts[i].start, saved.offset) << saved.filename;
      break;
    }
  }
  for (const uploadInfo& r : records) {
    EXPECT_EQ(uploads_.Held(r.filename), r.filesize) << r.filename;
    EXPECT_EQ(uploads_.Md5(r.filename), LocalMd5(r)) << r.filename;
  }
  engine->StopAll();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log.saved == 1; }));
  Singleton<ArchiveStore>::Destroy();
  ArchiveStore::GetInstance()->Reload();
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllVideoInfo()) {
    EXPECT_TRUE(entry.second.upload.finished);
    EXPECT_EQ(entry.second.upload.offset, entry.second.upload.filesize);
  }
}

TEST_F(UploadResumeTest, LogoutForgetsEverythingAndIgnoresTheBlockInFlight) {
  uploadInfo record = AddPart(3 * kBlock);
  auto engine = std::make_shared<VideoUploadManager>();
  ProgressLog log;
  log.Attach(engine.get());
  engine->Init();
  uploads_.Hold();
  engine->AddUpload(record);
  engine->StartUpload(record);
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1; }));
  engine->Logout();
  engine->ContinueUpload(record.id);  // forgotten: starts nothing
  uploads_.Release();
  testutil::PumpEvents(std::chrono::milliseconds(200));
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(AttemptsOf(record.filename).size(), 1u);
  EXPECT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(record.id).upload.offset, 0);

  // After the next login the file starts again from what it is given.
  engine->Init();
  engine->StartUpload(record);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log.Finished(record.id); }));
  EXPECT_EQ(uploads_.Md5(record.filename), LocalMd5(record));
  engine->StopAll();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log.saved == 1; }));
}

// The engine's record and the store's copy are one state: each change a
// block makes is in the store by the time the window hears of it, and the
// window's start and pause are in both at once.
TEST_F(UploadResumeTest, TheStoreHoldsEachChangeWhenTheWindowHearsOfIt) {
  uploadInfo record = AddPart(3 * kBlock);
  auto engine = std::make_shared<VideoUploadManager>();
  ProgressLog log;
  log.Attach(engine.get());
  ArchiveStore* store = ArchiveStore::GetInstance();
  std::vector<uploadInfo> stored_then;
  log.on_event = [&](const ProgressLog::Event& e) {
    stored_then.push_back(store->GetVideoInfo(e.record.id).upload);
  };
  engine->Init();
  uploads_.HoldFrom(2);
  engine->StartUpload(record);
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1; }));
  engine->PauseUpload(record.id);
  EXPECT_TRUE(store->GetVideoInfo(record.id).upload.paused);
  uploads_.Release();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log.HasStatus(record.id, "paused"); }));
  engine->ContinueUpload(record.id);
  EXPECT_FALSE(store->GetVideoInfo(record.id).upload.paused);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log.Finished(record.id); }));

  ASSERT_EQ(stored_then.size(), log.events.size());
  for (size_t i = 0; i < log.events.size(); ++i) {
    SCOPED_TRACE(i);
    const uploadInfo& reported = log.events[i].record;
    EXPECT_GE(stored_then[i].offset, reported.offset);
    if (reported.finished) {
      EXPECT_TRUE(stored_then[i].finished);
    }
  }
  const uploadInfo done = store->GetVideoInfo(record.id).upload;
  EXPECT_TRUE(done.finished);
  EXPECT_FALSE(done.paused);
  EXPECT_EQ(done.offset, 3 * kBlock);
  engine->StopAll();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log.saved == 1; }));
}

// The next login's Init comes while the logout's save still waits behind
// other work on Work_Thread (here a progress save that is held): Init
// returns only after that save, which took the engine's states into the
// store before the store is loaded with the next user's database.
TEST_F(UploadResumeTest, InitAfterALogoutWaitsForTheLogoutsSave) {
  uploadInfo record = AddPart(3 * kBlock);
  auto engine = std::make_shared<VideoUploadManager>();
  ProgressLog log;
  log.Attach(engine.get());
  std::atomic<qint64> now{0};
  WaitableEvent writing;
  WaitableEvent release;
  engine->SetProgressSaveForTesting(
      [&now] { return now += VideoUploadManager::kSaveIntervalMs; },
      [&](const std::map<qint64, uploadInfo>&) {
        writing.Signal();
        release.Wait();
      });
  engine->Init();
  engine->AddUpload(record);
  engine->StartUpload(record);
  ASSERT_TRUE(writing.TimedWait(std::chrono::seconds(20)));  // Work_Thread is held
  engine->Logout();
  std::thread opener([&release] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    release.Signal();
  });
  engine->Init();
  EXPECT_GT(ArchiveStore::GetInstance()->GetVideoInfo(record.id).upload.offset, 0);
  opener.join();
  engine->StopAll();
  ASSERT_TRUE(testutil::WaitUntil([&] { return log.saved == 1; }));
}

TEST(VideoUploadManagerNoInit, StopAllBeforeInitEmitsAtOnce) {
  auto engine = std::make_shared<VideoUploadManager>();
  ProgressLog log;
  log.Attach(engine.get());
  engine->StopAll();
  EXPECT_EQ(log.saved, 1);
  // The other operations do nothing without the threads.
  engine->StartUpload(uploadInfo());
  engine->ContinueUpload(1);
  testutil::PumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(log.events.empty());
}

TEST(FormatRemainingTime, Table) {
  const struct {
    qint64 seconds;
    const char* text;
  } cases[] = {{0, "-00:00:00"}, {59, "-00:00:59"}, {3661, "-01:01:01"}, {450000, "-125:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(FormatRemainingTime(c.seconds).toStdString(), c.text);
}

}  // namespace
