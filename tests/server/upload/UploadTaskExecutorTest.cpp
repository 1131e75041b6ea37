/*
 * Checks the upload side below the engine: the speed text and MIME sniffing helpers, and
 * UploadTaskExecutor sending one block per UploadBlock call. Each block's outcome reaches a
 * BlockResults delegate, which copies it into a list; Send posts a block and waits for that list
 * to grow. Most tests use the fixture's fake site, which records each attempt and what it holds
 * per file. RawCapture instead keeps the raw bytes of each request, so header and form-part order
 * can be checked exactly.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "server/upload/NotifyDelegate.h"
#include "server/upload/UploadTaskExecutor.h"
#include "server/ServerTestUtil.h"
#include "server/UploadTestSupport.h"

namespace {

struct SpeedCase {
  int64_t bytes_per_second;
  const char* text;
};

// The unit is picked from the raw byte count and the value is rounded: 1536 / 1024 = 1.5 gives
// "2KB/S", and 1048575 gives "1024KB/S" because it is still below 1048576. Negative counts and
// counts below 1024 all give the same fixed text.
TEST(FormatSpeedText, Table) {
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
  // The path is returned even if the file could not be opened; the EXPECT only marks the test
  // failed.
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
  // The length is given explicitly because the bytes contain NULs, and a length-less QByteArray
  // constructor would stop at the first one.
  QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // The name has no extension, so only the content can give this type.
  EXPECT_EQ(GetMimeType(Write("picture", png)), "image/png");
  // An MP4 header: size, "ftyp", brand.
  QByteArray mp4("\0\0\0\x18" "ftypisom\0\0\0\0isommp42", 24);
  EXPECT_EQ(GetMimeType(Write("clip.mp4", mp4)), "video/mp4");
  EXPECT_EQ(GetMimeType(Write("clip.flv", QByteArray("FLV\x01\x05", 5))), "video/x-flv");
}

TEST_F(MimeTypeTest, FallsBackToOctetStream) {
  // Neither the content nor the name matches a known type, so the fallback is expected.
  QByteArray unknown(256, '\0');
  unknown[0] = '\x13';
  unknown[1] = '\x37';
  EXPECT_EQ(GetMimeType(Write("blob", unknown)), "application/octet-stream");
  // A path that was never created falls back the same way.
  EXPECT_EQ(GetMimeType(dir_.filePath("missing.mp4")), "application/octet-stream");
}

// Keeps every block result it receives (GUI thread).
class BlockResults : public NotifyDelegate {
 public:
  // Copies the values the executor hands over through pointers, so they stay readable after
  // FinishBlock returns.
  struct Result {
    uploadInfo record;
    bool failed;
    qint64 speed;
    qint64 server_size;
  };
  // Dereferences all three pointers, so each call must pass non-null ones.
  void FinishBlock(const uploadInfo& record, bool* failed, qint64* speed,
                   qint64* server_size) override {
    results.push_back(Result{record, *failed, *speed, *server_size});
  }
  std::vector<Result> results;
};

class UploadTaskExecutorTest : public upload_test::UploadFixture {
 protected:
  // delegate_ is declared before executor_, so the executor is destroyed first and never holds a
  // pointer to a destroyed delegate.
  UploadTaskExecutorTest()
      : delegate_(std::make_shared<BlockResults>()),
        executor_(std::make_unique<UploadTaskExecutor>(8, delegate_.get())) {}

  // Sends the block at offset and waits for its result.
  BlockResults::Result Send(uploadInfo record, qint64 offset) {
    record.offset = offset;
    // The count is taken before posting, so a result that arrives very quickly is still seen as
    // new.
    size_t before = delegate_->results.size();
    executor_->UploadBlock(record);
    EXPECT_TRUE(testutil::WaitUntil([&] { return delegate_->results.size() > before; }));
    return delegate_->results.back();
  }

  std::shared_ptr<BlockResults> delegate_;
  std::unique_ptr<UploadTaskExecutor> executor_;
};

TEST_F(UploadTaskExecutorTest, LastBlockCarriesItsRangeHeadersAndForm) {
  // 2500000 bytes form blocks at 0, 1048576 and 2097152; the last is 2500000 - 2097152 = 402848
  // bytes, range 2097152-2499999.
  uploadInfo record = MakeFile(1, 2500000);
  for (qint64 offset : {0LL, 1048576LL}) ASSERT_FALSE(Send(record, offset).failed);
  BlockResults::Result last = Send(record, 2097152);
  EXPECT_FALSE(last.failed);
  // After the last block the site holds the whole file, and the reply reports that size.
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
  // Compared sorted here; BlockRequestKeepsItsHeaderAndPartOrder checks their order on the wire.
  std::vector<std::string> empty_parts = {
      "litpic", "body",   "arctype", "orig_av", "comefrom",       "mission_id",
      "typeid", "title",  "tags",    "keywords_change", "description"};
  std::sort(empty_parts.begin(), empty_parts.end());
  EXPECT_EQ(attempts[2].empty_parts, empty_parts);
  FakeRequest request = site_.LastRequestTo("/upload/f1.mp4");
  EXPECT_EQ(request.Header("Accept"), "application/json, text/javascript, */*; q=0.01");
  EXPECT_EQ(request.Header("Accept-Language"), "zh-CN,en-US;q=0.7,en;q=0.3");
  EXPECT_EQ(request.Header("Connection"), "keep-alive");
  EXPECT_EQ(uploads_.Md5("f1.mp4"), LocalMd5(record));
}

TEST_F(UploadTaskExecutorTest, NothingToReadFailsWithoutARequest) {
  // Each has no bytes at the offset it is sent from: an empty file, an offset equal to the size
  // (1000 of 1000), and a deleted file.
  uploadInfo empty = MakeFile(1, 0);
  uploadInfo small = MakeFile(2, 1000);
  uploadInfo missing = MakeFile(3, 10);
  QFile::remove(QString::fromStdWString(missing.filepath));
  EXPECT_TRUE(Send(empty, 0).failed);
  EXPECT_TRUE(Send(small, 1000).failed);
  EXPECT_TRUE(Send(missing, 0).failed);
  EXPECT_TRUE(uploads_.Attempts().empty());
}

// A named pipe or a folder where the file was (a stored path that now names
// one) fails its block at once, without a request: opening a pipe with no
// writer would hold the pool thread for as long as none comes.
TEST_F(UploadTaskExecutorTest, NoRegularFileFailsWithoutARequest) {
  uploadInfo pipe = MakeFile(1, 10);
  const QString pipe_path = QString::fromStdWString(pipe.filepath);
  QFile::remove(pipe_path);
  // The file is replaced by a named pipe at the same path, with owner-only access (0600).
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe_path).constData(), 0600), 0);
  uploadInfo folder = MakeFile(2, 10);
  const QString folder_path = QString::fromStdWString(folder.filepath);
  QFile::remove(folder_path);
  // A folder now stands where the file was.
  ASSERT_TRUE(QDir().mkpath(folder_path));
  EXPECT_TRUE(Send(pipe, 0).failed);
  EXPECT_TRUE(Send(folder, 0).failed);
  EXPECT_TRUE(uploads_.Attempts().empty());
}

// The block is read from the file while it is sent. A file cut short after
// the request announced its range (here: when its headers reached the site,
// before the body goes out) cannot give the announced bytes: the request is
// broken off, nothing of it is stored, and the block fails at once, without
// another attempt or a break event.
TEST_F(UploadTaskExecutorTest, AFileThatShrinksWhileItsBlockIsReadFailsTheBlock) {
  uploadInfo record = MakeFile(1, 3 * 1048576);
  const QString path = QString::fromStdWString(record.filepath);
  std::atomic<int> announced{0};
  // The hook runs once the headers have arrived, before the body; it cuts the 3 MiB file to
  // 1048576 + 4096 bytes, so the block at 1048576 has only 4096 of its announced bytes left.
  site_.SetBeforeBody([&](const std::string& request_path) {
    // Other requests, such as usage reports, pass untouched.
    if (request_path != "/upload/f1.mp4") return;
    ++announced;
    ASSERT_TRUE(QFile::resize(path, 1048576 + 4096));
  });
  BlockResults::Result result = Send(record, 1048576);
  site_.SetBeforeBody(nullptr);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.speed, 0);
  EXPECT_EQ(announced.load(), 1);
  // The broken-off request is not kept as an attempt.
  EXPECT_TRUE(AttemptsOf("f1.mp4").empty());
  EXPECT_EQ(uploads_.Held("f1.mp4"), 0);
  // Lets any queued report go out before the count is checked, so a late break event would still
  // be caught.
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(ReportCount("uploadtool_upload_break"), 0);

  // The shortened file's last block goes out with the new length.
  BlockResults::Result last = Send(record, 1048576);
  EXPECT_FALSE(last.failed);
  auto attempts = AttemptsOf("f1.mp4");
  ASSERT_EQ(attempts.size(), 1u);
  // The file is now 1052672 bytes, so the block at 1048576 is its last: 4096 bytes, up to offset
  // 1052671.
  EXPECT_EQ(attempts[0].content_range, "bytes 1048576-1052671/1052672");
}

struct FailedAttemptCase {
  const char* name;
  UploadAnswer answer;
};

// A first attempt that breaks, or whose reply confirms nothing, is made again
// at once with one break event; the second attempt's reply ends the block.
TEST_F(UploadTaskExecutorTest, AFailedAttemptIsRetriedAndReportedOnce) {
  UploadAnswer dropped;
  dropped.fault = UploadFault::kDrop;
  UploadAnswer refused;
  refused.fault = UploadFault::kRefuse;
  UploadAnswer error_with_size;
  error_with_size.fault = UploadFault::kFail;
  // An error status that still reports a held size of 0.
  error_with_size.report_size = 0;
  UploadAnswer no_size;
  no_size.omit_size = true;
  const FailedAttemptCase cases[] = {
      {"connection broken", dropped},
      {"error status without a size", refused},
      {"error status with a size", error_with_size},
      {"no size", no_size},
  };
  uploadInfo record = MakeFile(1, 300000);
  int breaks = 0;
  for (const FailedAttemptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = AttemptsOf("f1.mp4").size();
    // Each case gets a fresh flag; exchange returns false only on the first call, so the first
    // attempt gets the bad answer and every later one gets the normal answer.
    auto used = std::make_shared<std::atomic<bool>>(false);
    uploads_.SetPolicy([answer = c.answer, used](const UploadAttempt&) {
      return used->exchange(true) ? UploadAnswer() : answer;
    });
    BlockResults::Result result = Send(record, 0);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.server_size, 300000);
    // Exactly two attempts per case: the bad one and its single retry.
    EXPECT_EQ(AttemptsOf("f1.mp4").size(), before + 2);
    // Counts the break events expected so far across all cases, since the site's report list is
    // never cleared.
    ++breaks;
    ASSERT_TRUE(testutil::WaitUntil([&] { return ReportCount("uploadtool_upload_break") >= breaks; }));
    // The pause after the wait catches a second break event for the same case, which the exact
    // count below would reject.
    testutil::PumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(ReportCount("uploadtool_upload_break"), breaks);
  }
  std::string bodies;
  {
    // The site's lock is held because the site adds reports from its own thread.
    auto lock = site_.Lock();
    for (const std::string& body : site_.Module<FakeAccountState>().reports) bodies += body;
  }
  // The report for f1.mp4 with file size 300000 must appear among the bodies.
  EXPECT_NE(bodies.find("eid=uploadtool_upload_break&args=filename%3Af1.mp4%3Bspeed%3A%E5%B0%8F%E4%BA%8E1KB%2FS%3Bfilesize%3A300000\x02"),
            std::string::npos);
}

TEST_F(UploadTaskExecutorTest, FourBreaksFailTheBlock) {
  uploadInfo record = MakeFile(1, 5000);
  // Every attempt drops the connection, so no retry can succeed.
  uploads_.SetPolicy([](const UploadAttempt&) {
    UploadAnswer answer;
    answer.fault = UploadFault::kDrop;
    return answer;
  });
  BlockResults::Result result = Send(record, 0);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.speed, 0);
  // Four attempts, then the block fails.
  EXPECT_EQ(AttemptsOf("f1.mp4").size(), 4u);
}

TEST_F(UploadTaskExecutorTest, ShutdownWaitsForEveryPostedBlock) {
  // All three blocks are held at the site, so Shutdown starts with three requests on the way.
  uploads_.Hold();
  std::vector<uploadInfo> records;
  for (qint64 id = 1; id <= 3; ++id) {
    records.push_back(MakeFile(id, 1000));
    executor_->UploadBlock(records.back());
  }
  // Shutdown is called only once all three requests are waiting.
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 3; }));
  // The site lets the requests go 50 ms later from another thread; that all three completed when
  // Shutdown returned shows it waited for them.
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

// A loopback HTTP endpoint that keeps every request byte for byte (header
// and form-part order included) and answers each with a fixed reply.
class RawCapture {
 public:
  // Binds a loopback port, listens with a backlog of 8 and serves on its own thread until
  // destroyed.
  explicit RawCapture(std::string reply_body, int status = 200)
      : reply_body_(std::move(reply_body)), status_(status) {
    listener_ = servertest::BoundLoopbackSocket(&port_);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  // Shutting down and closing the listener makes the blocked accept fail, so Serve returns and
  // join can finish.
  ~RawCapture() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
  }

 private:
  // Handles one request per connection: reads until the headers plus Content-Length body bytes
  // have arrived, stores them, then sends the fixed reply and closes.
  void Serve() {
    while (!stop_) {
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::string request;
      char buffer[65536];
      size_t header_end = std::string::npos;
      size_t body_length = 0;
      bool continued = false;
      while (true) {
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        // A closed or failed connection ends the read with whatever has arrived.
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
        if (header_end == std::string::npos) {
          header_end = request.find("\r\n\r\n");
          if (header_end == std::string::npos) continue;
          // header_end now points past the blank line, at the first body byte.
          header_end += 4;
          const std::string headers = request.substr(0, header_end);
          size_t at = headers.find("Content-Length: ");
          // Only this exact spelling is found; without it the body length stays 0, and stoul stops
          // at the line's carriage return.
          if (at != std::string::npos) body_length = std::stoul(headers.substr(at + 16));
          // A client that sends this header waits for the interim reply before sending the body;
          // the flag keeps it to one.
          if (!continued && headers.find("Expect: 100-continue") != std::string::npos) {
            const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            send(fd, kContinue, sizeof(kContinue) - 1, MSG_NOSIGNAL);
            continued = true;
          }
        }
        // Also ends header-only requests, whose body length is 0.
        if (request.size() >= header_end + body_length) break;
      }
      {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.push_back(request);
      }
      // The reason text is a fixed "X"; the reply closes the connection after the body.
      const std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                                " X\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(reply_body_.size()) +
                                "\r\nConnection: close\r\n\r\n" + reply_body_;
      send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(fd);
    }
  }

  std::string reply_body_;
  int status_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// Positions of each needle in text, searched one after the other; npos for
// a needle that does not follow the one before it.
std::vector<size_t> InOrder(const std::string& text, const std::vector<std::string>& needles) {
  std::vector<size_t> found;
  size_t from = 0;
  for (const std::string& needle : needles) {
    size_t at = text.find(needle, from);
    found.push_back(at);
    if (at == std::string::npos) break;
    // Searching from one past the last match lets the next needle start right after it. For
    // needles "a","b" in "ba": "a" is found at 1, "b" is not found from 2, so the result is {1,
    // npos}.
    from = at + 1;
  }
  return found;
}

TEST_F(UploadTaskExecutorTest, BlockRequestKeepsItsHeaderAndPartOrder) {
  // The reply reports the whole file as held.
  RawCapture server(R"({"files":[{"size":2500000}]})");
  uploadInfo record = MakeFile(1, 2500000);
  record.upload_url = server.Url("/upload/f1.mp4");
  BlockResults::Result result = Send(record, 2097152);
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(result.server_size, 2500000);
  std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& request = requests[0];
  const size_t header_end = request.find("\r\n\r\n");
  ASSERT_NE(header_end, std::string::npos);
  // Keeps the last header line's CRLF, so each expected line, which starts with "\r\n", matches a
  // whole header line rather than the end of another.
  const std::string headers = request.substr(0, header_end + 2);
  const std::string body = request.substr(header_end + 4);
  // An rfind from position 0 checks that the headers start with the request line.
  EXPECT_EQ(headers.rfind("POST /upload/f1.mp4 HTTP/1.1\r\n", 0), 0u) << headers;

  const std::vector<std::string> header_lines = {
      "\r\nAccept: application/json, text/javascript, */*; q=0.01\r\n",
      "\r\nAccept-Language: zh-CN,en-US;q=0.7,en;q=0.3\r\n",
      "\r\nContent-Range: bytes 2097152-2499999/2500000\r\n",
      "\r\nContent-Disposition: attachment; filename=\"f1.mp4\"\r\n",
      "\r\nConnection: keep-alive\r\n"};
  std::vector<size_t> at = InOrder(headers, header_lines);
  ASSERT_EQ(at.size(), header_lines.size()) << headers;
  EXPECT_NE(at.back(), std::string::npos) << headers;

  // Eleven empty parts in their order, then the block as a file.
  std::vector<std::string> parts;
  for (const char* name : {"litpic", "body", "arctype", "orig_av", "comefrom", "mission_id",
                           "typeid", "title", "tags", "keywords_change", "description"}) {
    // Disposition line, blank line, an empty value, CRLF, then the next boundary's "--": this
    // shows the value is empty.
    parts.push_back(std::string("Content-Disposition: form-data; name=\"") + name +
                    "\"\r\n\r\n\r\n--");
  }
  parts.push_back(
      "Content-Disposition: form-data; name=\"files[]\"; filename=\"f1.mp4\"\r\n"
      "Content-Type: video/mp4\r\n\r\n");
  at = InOrder(body, parts);
  ASSERT_EQ(at.size(), parts.size()) << body.substr(0, 2000);
  ASSERT_NE(at.back(), std::string::npos) << body.substr(0, 2000);

  QFile file(QString::fromStdWString(record.filepath));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  file.seek(2097152);
  const QByteArray tail = file.readAll();
  // 2500000 - 2097152 = 402848 bytes from the block's offset to the end.
  ASSERT_EQ(tail.size(), 402848);
  // The data starts right after the file part's headers.
  const size_t data_at = at.back() + parts.back().size();
  EXPECT_EQ(body.compare(data_at, static_cast<size_t>(tail.size()),
                         std::string(tail.constData(), static_cast<size_t>(tail.size()))),
            0);
  // The data is followed by CRLF and the next boundary, so no byte was added or lost.
  EXPECT_EQ(body.compare(data_at + static_cast<size_t>(tail.size()), 4, "\r\n--"), 0);
}

struct ReplyCase {
  const char* name;
  int status;
  const char* body;
  bool failed;
  qint64 server_size;
};

// The block is done only when a successful reply says how much of the file
// the site holds. Any other reply confirms nothing: the attempt failed and is
// made again, up to four times.
TEST_F(UploadTaskExecutorTest, OnlyASuccessfulReplyWithTheSizeHeldEndsTheBlock) {
  // Only status 200 with a non-negative numeric size succeeds; a size of 0 is still a success,
  // with server_size 0.
  const ReplyCase cases[] = {
      {"size held", 200, R"({"files":[{"size":300000}]})", false, 300000},
      {"site holds nothing", 200, R"({"files":[{"size":0}]})", false, 0},
      {"error status with a size", 500, R"({"files":[{"size":7}]})", true, 0},
      {"error status without a size", 403, R"({"code":-403,"message":"refused"})", true, 0},
      {"no files", 200, R"({"code":0})", true, 0},
      {"empty files", 200, R"({"files":[]})", true, 0},
      {"size as text", 200, R"({"files":[{"size":"12"}]})", true, 0},
      {"no json", 200, "<html>busy</html>", true, 0},
      {"negative size", 200, R"({"files":[{"size":-5}]})", true, 0},
  };
  uploadInfo record = MakeFile(1, 300000);
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server per case, so Requests counts only that case's attempts.
    RawCapture server(c.body, c.status);
    record.upload_url = server.Url("/upload/f1.mp4");
    BlockResults::Result result = Send(record, 0);
    EXPECT_EQ(result.failed, c.failed);
    EXPECT_EQ(result.server_size, c.server_size);
    if (c.failed) {
      EXPECT_EQ(result.speed, 0);
    }
    // A reply that confirms nothing is sent again until four requests in all.
    EXPECT_EQ(server.Requests().size(), c.failed ? 4u : 1u);
  }
}

}  // namespace
