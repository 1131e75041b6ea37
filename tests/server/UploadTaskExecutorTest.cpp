#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "server/NotifyDelegate.h"
#include "server/UploadTaskExecutor.h"
#include "UploadTestSupport.h"

namespace {

struct SpeedCase {
  int64_t bytes_per_second;
  const char* text;
};

// The unit is chosen from the raw byte count and the value is then rounded. 1536 is 1.5KB and
// shows as 2KB/S, while 1048575 stays below the MB step and rounds up to 1024KB/S.
TEST(FormatSpeedText, Table) {
  // Every count under 1024, negative ones included, gives the below-1KB/S text.
  const SpeedCase cases[] = {
      {-5, "小于1KB/S"},       {0, "小于1KB/S"},         {1023, "小于1KB/S"},
      {1024, "1KB/S"},         {1536, "2KB/S"},          {1048575, "1024KB/S"},
      {1048576, "1MB/S"},      {5 * 1048576 + 524288, "6MB/S"},
      {1073741823, "1024MB/S"}, {1073741824, "1GB/S"}, {3LL * 1073741824, "3GB/S"},
  };
  for (const SpeedCase& c : cases) {
    EXPECT_EQ(FormatSpeedText(c.bytes_per_second).toStdString(), c.text) << c.bytes_per_second;
  }
}

class MimeTypeTest : public ::testing::Test {
 protected:
  // Writes the bytes to name in the temporary folder and returns the path; a failed open fails the
  // test, but the path is still returned.
  QString Write(const QString& name, const QByteArray& bytes) {
    QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(MimeTypeTest, SniffsContentAndName) {
  // The size argument keeps the embedded zero bytes, where a plain C string would end.
  QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  EXPECT_EQ(GetMimeType(Write("picture", png)), "image/png");
  // An MP4 header: size, "ftyp", brand.
  QByteArray mp4("\0\0\0\x18" "ftypisom\0\0\0\0isommp42", 24);
  EXPECT_EQ(GetMimeType(Write("clip.mp4", mp4)), "video/mp4");
  EXPECT_EQ(GetMimeType(Write("clip.flv", QByteArray("FLV\x01\x05", 5))), "video/x-flv");
}

TEST_F(MimeTypeTest, FallsBackToOctetStream) {
  // 256 bytes that begin with no signature the sniffer knows.
  QByteArray unknown(256, '\0');
  unknown[0] = '\x13';
  unknown[1] = '\x37';
  EXPECT_EQ(GetMimeType(Write("blob", unknown)), "application/octet-stream");
  // An .mp4 name with no file behind it still gets the fallback, so the name alone does not decide
  // the type.
  EXPECT_EQ(GetMimeType(dir_.filePath("missing.mp4")), "application/octet-stream");
}

// Keeps every block result it receives (GUI thread).
class BlockResults : public NotifyDelegate {
 public:
  struct Result {
    uploadInfo record;
    bool failed;
    qint64 speed;
    qint64 server_size;
  };
  // Stores copies of the values the pointers show at call time.
  void FinishBlock(const uploadInfo& record, bool* failed, qint64* speed,
                   qint64* server_size) override {
    results.push_back(Result{record, *failed, *speed, *server_size});
  }
  std::vector<Result> results;
};

class UploadTaskExecutorTest : public upload_test::UploadFixture {
 protected:
  // delegate_ is declared before executor_, so it is made first and destroyed last; the raw
  // pointer the executor gets stays valid while the executor exists.
  UploadTaskExecutorTest()
      : delegate_(std::make_shared<BlockResults>()),
        executor_(std::make_unique<UploadTaskExecutor>(8, delegate_.get())) {}

  // Sends the block at offset and waits for its result.
  BlockResults::Result Send(uploadInfo record, qint64 offset) {
    record.offset = offset;
    // Counting the results first lets the wait pick out this block's result even when earlier
    // results are still stored.
    size_t before = delegate_->results.size();
    executor_->UploadBlock(record);
    EXPECT_TRUE(testutil::WaitUntil([&] { return delegate_->results.size() > before; }));
    return delegate_->results.back();
  }

  std::shared_ptr<BlockResults> delegate_;
  std::unique_ptr<UploadTaskExecutor> executor_;
};

TEST_F(UploadTaskExecutorTest, LastBlockCarriesItsRangeHeadersAndForm) {
  // 2500000 bytes make three blocks of 1048576. The blocks at offsets 0 and 1048576 are full, and
  // the last runs from 2097152 to 2499999, which is 402848 bytes.
  uploadInfo record = MakeFile(1, 2500000);
  for (qint64 offset : {0LL, 1048576LL}) ASSERT_FALSE(Send(record, offset).failed);
  BlockResults::Result last = Send(record, 2097152);
  EXPECT_FALSE(last.failed);
  EXPECT_EQ(last.server_size, 2500000);
  EXPECT_GT(last.speed, 0);
  EXPECT_EQ(last.record.offset, 2097152);

  auto attempts = AttemptsOf("f1.mp4");
  ASSERT_EQ(attempts.size(), 3u);
  EXPECT_EQ(attempts[2].content_range, "bytes 2097152-2499999/2500000");
  EXPECT_EQ(attempts[2].end - attempts[2].start + 1, 402848);
  EXPECT_EQ(attempts[2].content_disposition, "attachment; filename=\"f1.mp4\"");
  EXPECT_EQ(attempts[2].part_filename, "f1.mp4");
  EXPECT_EQ(attempts[2].part_content_type, "video/mp4");
  std::vector<std::string> empty_parts = {
      "litpic", "body",   "arctype", "orig_av", "comefrom",       "mission_id",
      "typeid", "title",  "tags",    "keywords_change", "description"};
  // Sorted before the comparison, so the expected names match the recorded list by content.
  std::sort(empty_parts.begin(), empty_parts.end());
  EXPECT_EQ(attempts[2].empty_parts, empty_parts);
  FakeRequest request = site_.LastRequestTo("/upload/f1.mp4");
  EXPECT_EQ(request.Header("Accept"), "application/json, text/javascript, */*; q=0.01");
  EXPECT_EQ(request.Header("Accept-Language"), "zh-CN,en-US;q=0.7,en;q=0.3");
  EXPECT_EQ(request.Header("Connection"), "keep-alive");
  EXPECT_EQ(uploads_.Md5("f1.mp4"), LocalMd5(record));
}

TEST_F(UploadTaskExecutorTest, NothingToReadFailsWithoutARequest) {
  // A zero-length file, an offset equal to the size, and a removed file each leave no bytes to
  // read, so each block fails before any request reaches the site.
  uploadInfo empty = MakeFile(1, 0);
  uploadInfo small = MakeFile(2, 1000);
  uploadInfo missing = MakeFile(3, 10);
  QFile::remove(QString::fromStdWString(missing.filepath));
  EXPECT_TRUE(Send(empty, 0).failed);
  EXPECT_TRUE(Send(small, 1000).failed);
  EXPECT_TRUE(Send(missing, 0).failed);
  EXPECT_TRUE(uploads_.Attempts().empty());
}

TEST_F(UploadTaskExecutorTest, ABreakIsRetriedAndReportedOnce) {
  uploadInfo record = MakeFile(1, 300000);
  uploads_.SetPolicy([](const UploadAttempt& a) {
    UploadAnswer answer;
    // Only the first attempt is dropped; the retry gets the normal answer.
    if (a.number == 1) answer.fault = UploadFault::kDrop;
    return answer;
  });
  BlockResults::Result result = Send(record, 0);
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(result.server_size, 300000);
  EXPECT_EQ(AttemptsOf("f1.mp4").size(), 2u);
  ASSERT_TRUE(testutil::WaitUntil([&] { return ReportCount("uploadtool_upload_break") >= 1; }));
  // Waiting a little longer shows that no second break report arrives late.
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(ReportCount("uploadtool_upload_break"), 1);
  std::string bodies;
  {
    auto lock = site_.Lock();
    for (const std::string& body : site_.Module<FakeAccountState>().reports) bodies += body;
  }
  EXPECT_NE(bodies.find("eid=uploadtool_upload_break&args=filename%3Af1.mp4%3Bspeed%3A%E5%B0%8F%E4%BA%8E1KB%2FS%3Bfilesize%3A300000\x02"),
            std::string::npos);
}

TEST_F(UploadTaskExecutorTest, FourBreaksFailTheBlock) {
  uploadInfo record = MakeFile(1, 5000);
  // Every attempt is dropped, so the block fails after four attempts with a speed of zero.
  uploads_.SetPolicy([](const UploadAttempt&) {
    UploadAnswer answer;
    answer.fault = UploadFault::kDrop;
    return answer;
  });
  BlockResults::Result result = Send(record, 0);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.speed, 0);
  EXPECT_EQ(AttemptsOf("f1.mp4").size(), 4u);
}

TEST_F(UploadTaskExecutorTest, ShutdownWaitsForEveryPostedBlock) {
  uploads_.Hold();
  std::vector<uploadInfo> records;
  for (qint64 id = 1; id <= 3; ++id) {
    records.push_back(MakeFile(id, 1000));
    executor_->UploadBlock(records.back());
  }
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 3; }));
  // Releases the site from another thread while Shutdown blocks this one; Shutdown returns only
  // after all three held blocks have completed.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    uploads_.Release();
  });
  executor_->Shutdown();
  releaser.join();
  EXPECT_EQ(uploads_.CompleteFiles(), 3);
  // The results still arrive.
  EXPECT_TRUE(testutil::WaitUntil([&] { return delegate_->results.size() == 3; }));
}

}  // namespace
