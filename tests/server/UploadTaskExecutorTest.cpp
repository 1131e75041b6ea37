#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "server/UploadTaskExecutor.h"

namespace {

struct SpeedCase {
  int64_t bytes_per_second;
  const char* text;
};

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
  QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  EXPECT_EQ(GetMimeType(Write("picture", png)), "image/png");
  // An MP4 header: size, "ftyp", brand.
  QByteArray mp4("\0\0\0\x18" "ftypisom\0\0\0\0isommp42", 24);
  EXPECT_EQ(GetMimeType(Write("clip.mp4", mp4)), "video/mp4");
  EXPECT_EQ(GetMimeType(Write("clip.flv", QByteArray("FLV\x01\x05", 5))), "video/x-flv");
}

TEST_F(MimeTypeTest, FallsBackToOctetStream) {
  QByteArray unknown(256, '\0');
  unknown[0] = '\x13';
  unknown[1] = '\x37';
  EXPECT_EQ(GetMimeType(Write("blob", unknown)), "application/octet-stream");
  EXPECT_EQ(GetMimeType(dir_.filePath("missing.mp4")), "application/octet-stream");
}

}  // namespace
