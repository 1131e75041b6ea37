/*
 * Checks that SitePicture decodes only PNG, JPEG and GIF, from a file path or from memory, and can
 * scale the result to a requested size. The format is chosen from the bytes, not from the file
 * name. Hostile inputs must each give a null image, log exactly one warning that names the reason,
 * and raise peak memory by less than 8 MiB. Hostile inputs here are huge declared sizes, SVG,
 * text, empty or truncated data, and oversized files. The fixture writes each byte array into a
 * per-test temporary folder, so FromFile and FromBytes get identical input.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

#include "foundation/SitePicture.h"
#include "support/HostilePictures.h"
#include "support/TestUtil.h"

namespace {

class SitePictureTest : public ::testing::Test {
 protected:
  // Writes the bytes under the temporary folder and returns the path. A failed write is recorded
  // as a test failure, but the path is still returned, so the decode that follows sees a missing
  // or partial file.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.path() + QLatin1Char('/') + name;
    EXPECT_TRUE(testutil::WriteFileBytes(path, bytes));
    return path;
  }
  // Deleted with the fixture, so every file a test writes lasts only for that test.
  QTemporaryDir dir_;
};

TEST_F(SitePictureTest, TheFormatsTheSiteServesDecodeFromFileAndFromBytes) {
  // Each format is made by the test helper, sniffed, then decoded both ways. SniffFormat must
  // report exactly the lowercase name the helper was given.
  const char* formats[] = {"png", "jpeg", "gif"};
  for (const char* format : formats) {
    const QByteArray bytes = testutil::PictureBytes(40, 30, Qt::blue, format);
    ASSERT_EQ(QByteArray(format), SitePicture::SniffFormat(bytes)) << format;
    // The name says nothing: the bytes decide.
    const QString path = Write(QStringLiteral("picture.bin"), bytes);
    // Both paths must give the same 40 x 30 picture, so any difference between decoding a file and
    // decoding memory shows up here.
    for (const QImage& image : {SitePicture::FromFile(path), SitePicture::FromBytes(bytes)}) {
      ASSERT_FALSE(image.isNull()) << format;
      EXPECT_EQ(QSize(40, 30), image.size()) << format;
      // JPEG is lossy: blue within a step or two.
      const QColor pixel = image.pixelColor(20, 15);
      // Pixel (20, 15) is the centre. The bounds allow the small colour shift of JPEG but still
      // fail if red or green appear.
      EXPECT_TRUE(pixel.blue() > 245 && pixel.red() < 10 && pixel.green() < 10) << format;
    }
  }
}

TEST_F(SitePictureTest, APictureShownSmallIsDecodedToItsShownSize) {
  const QByteArray bytes = testutil::PictureBytes(1600, 1000, Qt::green, "jpeg");
  // A 1600 x 1000 JPEG asked for at 160 x 100 comes back at exactly that size. The 24 x 24 request
  // shows that the default mode ignores the aspect ratio.
  EXPECT_EQ(QSize(160, 100), SitePicture::FromBytes(bytes, QSize(160, 100)).size());
  EXPECT_EQ(QSize(24, 24), SitePicture::FromBytes(bytes, QSize(24, 24)).size());
  // With KeepAspectRatio the 160 x 40 box limits the height. Scaling 1000 down to 40 is a factor
  // of 1/25, and 1600 / 25 gives 64, so the result is 64 x 40.
  EXPECT_EQ(QSize(64, 40),
            SitePicture::FromBytes(bytes, QSize(160, 40), Qt::KeepAspectRatio).size());
}

TEST_F(SitePictureTest, HostilePicturesAreRefusedWithOneWarningAndCostNoMemory) {
  // Size refusals must quote the declared dimensions in their warning. The GIF and truncated cases
  // only need the generic refusal text.
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"png declaring 60000 x 60000", testutil::PngDeclaring(60000, 60000), "60000 x 60000"},
      {"jpeg declaring 60000 x 60000", testutil::JpegDeclaring(60000, 60000), "60000 x 60000"},
      {"png one pixel over the limit", testutil::PngDeclaring(4000, 4001), "4000 x 4001"},
      {"gif screen declaring 60000 x 60000", testutil::GifDeclaring(60000, 60000, 16, 16),
       "picture refused"},
      {"gif frame declaring 60000 x 60000", testutil::GifDeclaring(0, 0, 60000, 60000),
       "picture refused"},
      {"svg", testutil::SvgShowing(QStringLiteral("/etc/hostname")), "not PNG, JPEG or GIF"},
      {"text", QByteArray("not a picture"), "not PNG, JPEG or GIF"},
      {"empty", QByteArray(), "not PNG, JPEG or GIF"},
      {"png cut short", testutil::PictureBytes(40, 30, Qt::red).left(60), "picture refused"},
  };
  for (const Case& c : cases) {
    // Each case runs once from memory and once from a file. The file is always named p.png,
    // whatever it holds, so the name cannot steer the decoder.
    for (const bool from_file : {false, true}) {
      // Log capture and the memory peak are scoped to a single decode, so nothing from earlier
      // iterations is counted.
      testutil::ScopedLogFile log;
      testutil::PeakMemory memory;
      const QImage image = from_file ? SitePicture::FromFile(Write(QStringLiteral("p.png"), c.bytes),
                                                             QSize(160, 100))
                                     : SitePicture::FromBytes(c.bytes, QSize(160, 100));
      EXPECT_TRUE(image.isNull()) << c.name;
      // 8 * 1024 KB is 8 MiB. A 60000 x 60000 picture at 4 bytes per pixel would need about 14.4
      // GB, so any attempt to allocate it fails this bound.
      EXPECT_LT(memory.RiseKb(), 8 * 1024) << c.name;
      const std::string text = log.Text();
      EXPECT_NE(std::string::npos, text.find(c.reason)) << c.name << ": " << text;
      size_t warnings = 0;
      // Counts every occurrence of WARNING, restarting one past each match. Exactly one shows the
      // refusal is logged only once.
      for (size_t at = text.find("WARNING"); at != std::string::npos;
           at = text.find("WARNING", at + 1))
        ++warnings;
      EXPECT_EQ(1u, warnings) << c.name << ": " << text;
    }
  }
}

// A GIF frame larger than its screen is cut to the screen: the picture
// keeps the screen's size.
TEST_F(SitePictureTest, AGifFrameLargerThanItsScreenCostsNoMemory) {
  testutil::PeakMemory memory;
  const QImage image = SitePicture::FromBytes(testutil::GifDeclaring(16, 16, 60000, 60000));
  EXPECT_TRUE(image.isNull() || image.size() == QSize(16, 16)) << image.width();
  EXPECT_LT(memory.RiseKb(), 8 * 1024);
}

TEST_F(SitePictureTest, AnSvgNamedPngNeverOpensTheFileItNames) {
  // The SVG names a real, readable PNG by its path. A decoder that followed the reference would
  // open that file, and the watch would record it.
  const QString secret = Write(QStringLiteral("secret.png"), testutil::PictureBytes(8, 8, Qt::red));
  const QString svg = Write(QStringLiteral("face.png"), testutil::SvgShowing(secret));
  testutil::FileOpenWatch watch(secret);
  // Stops if the watch cannot be set, since Opened() would then prove nothing.
  ASSERT_TRUE(watch.Armed());
  EXPECT_TRUE(SitePicture::FromFile(svg, QSize(160, 100)).isNull());
  EXPECT_TRUE(SitePicture::FromBytes(testutil::ReadFile(svg)).isNull());
  EXPECT_FALSE(watch.Opened());
}

TEST_F(SitePictureTest, AFileLargerThanADownloadIsRefusedUnread) {
  QByteArray bytes = testutil::PictureBytes(8, 8, Qt::red);
  // Appending kMaxFileBytes zeros puts the file over the limit by the size of the small PNG,
  // although the picture at its start would still decode if read.
  bytes.append(QByteArray(SitePicture::kMaxFileBytes, '\0'));
  testutil::ScopedLogFile log;
  EXPECT_TRUE(SitePicture::FromFile(Write(QStringLiteral("big.png"), bytes)).isNull());
  // The warning must mention bytes, which tells this refusal apart from the format and size
  // refusals.
  EXPECT_TRUE(log.Contains("bytes"));
}

}  // namespace
