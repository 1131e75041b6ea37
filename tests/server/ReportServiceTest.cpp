/*
 * Checks the texts the report service builds: the fourteen-character time stamp, a record line
 * whose args are percent-encoded and which ends in byte 0x02, and a header that keeps its fields
 * unescaped and ends in byte 0x01.
 */
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "server/RecordItem.h"
#include "server/ReportHeader.h"
#include "server/ReportService.h"

namespace {

TEST(GetCurrentTimeText, PadsTimeWithBlanks) {
  std::string text = GetCurrentTimeText();
  // Eight date digits, then two characters each for the hour, minute and second.
  ASSERT_EQ(text.size(), 14u) << text;
  // Year, zero-padded month and day, then hour, minute and second each two
  // characters wide with a leading blank instead of a zero.
  QRegularExpression shape("^20\\d\\d(0[1-9]|1[0-2])(0[1-9]|[12]\\d|3[01])([ 1]\\d|2[0-3])([ 1-5]\\d){2}$");
  EXPECT_TRUE(shape.match(QString::fromStdString(text)).hasMatch()) << text;
  // Positions 8, 10 and 12 start the hour, minute and second, so none of them may hold a zero pad.
  for (size_t i = 8; i < 14; i += 2) EXPECT_NE(text[i], '0') << text;
}

TEST(RecordItem, FormatEncodesArgs) {
  RecordItem item;
  item.time = "20261213 9 5 7";
  item.mid = "123";
  item.runid = 4;
  item.eid = "uploadtool_upload_success";
  item.args = "speed:小于1KB/S";
  EXPECT_EQ(item.Format(),
            "20261213 9 5 7||pc_count_event||mid=123&ver=1.2.2.4&runid=4"
            "||eid=uploadtool_upload_success&args=speed%3A%E5%B0%8F%E4%BA%8E1KB%2FS\x02");
}

TEST(RecordItem, NobodyLoggedInLeavesMidEmpty) {
  RecordItem item;
  item.eid = "uploadtool_run";
  // A default item leaves mid and args empty and runid at zero.
  std::string text = item.Format();
  EXPECT_NE(text.find("||mid=&ver=1.2.2.4&runid=0||eid=uploadtool_run&args=\x02"), std::string::npos)
      << text;
}

TEST(ReportHeader, FormatIsUnescaped) {
  ReportHeader header;
  header.time = "2026121313 5 7";
  header.kelmo = "k&1";
  header.fts = "1500000000";
  header.osver = "debian 12";
  EXPECT_EQ(header.Format(), "2026121313 5 7^k&1^fts=1500000000&proid=1&pid=1&osver=debian 12\x01");
}

}  // namespace
