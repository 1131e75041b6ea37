/*
 * Checks the usage-report text formats and the service that posts them. The time text is 14
 * characters with blank-padded time fields. A record line ends in \x02 and URL-encodes its args,
 * while a header line ends in \x01 and is left unescaped. The service posts one header followed by
 * records to /vv/pc, and the tests read back the bodies the fake site stored. A quiet timer posts
 * nothing, and a hanging server holds at most kMaxPostsInFlight posts while every record still
 * arrives once it answers.
 */
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

#include "server/reports/RecordItem.h"
#include "server/reports/ReportHeader.h"
#include "server/reports/ReportService.h"
#include "platform/MessageReceiver.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/Task.h"
#include "server/tasks/TaskMessages.h"
#include "server/UploadTestSupport.h"

#include <condition_variable>
#include <mutex>

namespace {

TEST(GetCurrentTimeText, PadsTimeWithBlanks) {
  std::string text = GetCurrentTimeText();
  // 8 date digits plus three time fields of 2 characters each make 14.
  ASSERT_EQ(text.size(), 14u) << text;
  // Year, zero-padded month and day, then hour, minute and second each two
  // characters wide with a leading blank instead of a zero.
  QRegularExpression shape("^20\\d\\d(0[1-9]|1[0-2])(0[1-9]|[12]\\d|3[01])([ 1]\\d|2[0-3])([ 1-5]\\d){2}$");
  EXPECT_TRUE(shape.match(QString::fromStdString(text)).hasMatch()) << text;
  // Positions 8, 10 and 12 start the hour, minute and second fields, and none may be '0'; for
  // example 09:05:07 gives " 9 5 7".
  for (size_t i = 8; i < 14; i += 2) EXPECT_NE(text[i], '0') << text;
}

TEST(RecordItem, FormatEncodesArgs) {
  RecordItem item;
  item.time = "20261213 9 5 7";
  item.mid = "123";
  item.runid = 4;
  item.eid = "uploadtool_upload_success";
  item.args = "speed:小于1KB/S";
  // Only args is percent-encoded, byte by byte in UTF-8: ':' becomes %3A, '/' becomes %2F, and
  // each Chinese character becomes three escaped bytes. The "pc_count_event" and "ver" fields are
  // fixed by Format itself.
  EXPECT_EQ(item.Format(),
            "20261213 9 5 7||pc_count_event||mid=123&ver=1.2.2.4&runid=4"
            "||eid=uploadtool_upload_success&args=speed%3A%E5%B0%8F%E4%BA%8E1KB%2FS\x02");
}

TEST(RecordItem, NobodyLoggedInLeavesMidEmpty) {
  RecordItem item;
  item.eid = "uploadtool_run";
  std::string text = item.Format();
  // A default item gives an empty mid and runid 0.
  EXPECT_NE(text.find("||mid=&ver=1.2.2.4&runid=0||eid=uploadtool_run&args=\x02"), std::string::npos)
      << text;
}

TEST(ReportHeader, FormatIsUnescaped) {
  ReportHeader header;
  header.time = "2026121313 5 7";
  header.kelmo = "k&1";
  header.fts = "1500000000";
  header.osver = "debian 12";
  // The '&' in kelmo and the blank in osver pass through unescaped, and the line ends in \x01.
  EXPECT_EQ(header.Format(), "2026121313 5 7^k&1^fts=1500000000&proid=1&pid=1&osver=debian 12\x01");
}

class ReportServiceTest : public upload_test::UploadFixture {
 protected:
  std::vector<std::string> Bodies() {
    // The site's handler threads append to the list, so it is copied under the site lock.
    auto lock = site_.Lock();
    return site_.Module<FakeAccountState>().reports;
  }
  static int Count(const std::string& text, char c) {
    return static_cast<int>(std::count(text.begin(), text.end(), c));
  }
};

// Counts completion messages and stops each task, as the main window does.
class PostReceiver : public MessageReceiver {
 public:
  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT*) override {
    // Other messages return false so they are left to other handlers.
    if (message != WM_TASK_POST_RECORDS) return false;
    ++messages;
    wparams += static_cast<int>(wparam);
    // Stopping each task lets its thread end.
    Task::FromLParam(lparam)->StopSoon();
    return true;
  }
  int messages = 0;
  int wparams = 0;
};

TEST_F(ReportServiceTest, OneRecordMakesOnePost) {
  ReportService service;
  PostReceiver receiver;
  service.SetWindow(receiver.MessageHandle());
  service.AddRecord("uploadtool_upload_success", "speed:小于1KB/S");
  ASSERT_TRUE(testutil::WaitUntil([&] { return receiver.messages == 1; }));
  // The only post succeeded, so the summed wparam is 0.
  EXPECT_EQ(receiver.wparams, 0);
  std::vector<std::string> bodies = Bodies();
  ASSERT_EQ(bodies.size(), 1u);
  const std::string& body = bodies[0];
  ASSERT_EQ(Count(body, '\x01'), 1) << body;
  ASSERT_EQ(Count(body, '\x02'), 1) << body;
  ASSERT_EQ(body.back(), '\x02');
  Profile* profile = Profile::GetInstance();
  // The header runs up to and including \x01. Its first 14 characters are the time text, which
  // varies, so only the rest is compared.
  const std::string header = body.substr(0, body.find('\x01') + 1);
  ASSERT_GT(header.size(), 14u);
  EXPECT_EQ(header.substr(14), "^" + profile->GetKelmo() + "^fts=" + profile->GetFts() +
                                   "&proid=1&pid=1&osver=" +
                                   QuorApi::GetOsVersion().toStdString() + "\x01");
  const std::string record = body.substr(header.size());
  ASSERT_GT(record.size(), 14u);
  // Nobody is logged in: "mid=" is followed directly by "&ver=".
  EXPECT_EQ(record.substr(14), "||pc_count_event||mid=&ver=1.2.2.4&runid=" +
                                   std::to_string(profile->GetRunId()) +
                                   "||eid=uploadtool_upload_success"
                                   "&args=speed%3A%E5%B0%8F%E4%BA%8E1KB%2FS\x02");
  // The content type, trailing semicolon included, must match exactly.
  EXPECT_EQ(site_.LastRequestTo("/vv/pc").Header("Content-Type"), "application/octet-stream;");
}

TEST_F(ReportServiceTest, QuietTimerFindsNothingToPost) {
  testutil::ScopedLogFile log;
  ReportService service;
  // The default interval is 600000 ms, ten minutes.
  EXPECT_EQ(service.TimerInterval(), 600000);
  // At 20 ms the timer fires at once with no records queued, so it logs that the body is empty and
  // posts nothing.
  service.SetTimerInterval(20);
  ASSERT_TRUE(testutil::WaitUntil([&] { return log.Contains("the post body is empty!"); }));
  EXPECT_TRUE(site_.RequestsTo("/vv/pc").empty());
}

TEST_F(ReportServiceTest, HangingServerHoldsABoundedNumberOfPostsAndLosesNothing) {
  std::mutex mutex;
  std::condition_variable cv;
  bool hang = true;
  int hanging = 0;
  // Every post blocks until hang is cleared, and hanging counts how many are held.
  site_.Route("POST", "/vv/pc", [&](const FakeRequest& req, httplib::Response& res) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      ++hanging;
      // cv.wait releases the mutex while blocked, so the test can still read hanging.
      cv.wait(lock, [&] { return !hang; });
    }
    auto site_lock = site_.Lock();
    site_.Module<FakeAccountState>().reports.push_back(req.body);
    res.set_content("", "text/plain");
  });
  ReportService service;
  auto hanging_now = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return hanging;
  };
  // Each record waits until its post hangs, so every post carries one.
  for (int i = 0; i < ReportService::kMaxPostsInFlight; ++i) {
    service.AddRecord("uploadtool_arc_edit_cover_resize_click", "");
    ASSERT_TRUE(testutil::WaitUntil([&] { return hanging_now() == i + 1; }));
  }
  // Once the cap is reached, the remaining records cannot start new posts and must wait in the
  // service.
  for (int i = ReportService::kMaxPostsInFlight; i < 30; ++i)
    service.AddRecord("uploadtool_arc_edit_cover_resize_click", "");
  // 200 ms gives the service time to start an extra post, if it would, before the count is
  // checked.
  testutil::PumpEvents(std::chrono::milliseconds(200));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(hanging, ReportService::kMaxPostsInFlight);
    hang = false;
    cv.notify_all();
  }
  auto records = [&] {
    int n = 0;
    for (const std::string& body : Bodies()) n += Count(body, '\x02');
    return n;
  };
  // Records are counted by their \x02 ends, because records that waited may share one body.
  ASSERT_TRUE(testutil::WaitUntil([&] { return records() == 30; }));
  // A short pump and a second count check that nothing is posted twice.
  testutil::PumpEvents(std::chrono::milliseconds(50));
  EXPECT_EQ(records(), 30);
}

}  // namespace
