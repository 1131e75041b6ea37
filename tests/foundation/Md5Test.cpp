/*
 * Checks GetStringMd5 against fixed lowercase hex digests and GetFileMd5 against Qt's own MD5 of
 * the same bytes. A missing file or a folder gives an empty string.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/Md5.h"

namespace {

TEST(Md5Test, StringDigests) {
  EXPECT_EQ(GetStringMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(GetStringMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(GetStringMd5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Md5Test, FileDigestCoversEveryBlock) {
  QTemporaryDir dir;
  // 1025 bytes: one full read of 1024 and a last read of 1 byte.
  QByteArray bytes;
  // The char cast wraps i * 7 + 3 modulo 256, so the bytes vary along the file instead of
  // repeating one value.
  for (int i = 0; i < 1025; ++i) bytes.append(static_cast<char>(i * 7 + 3));
  const QString path = dir.path() + "/data.bin";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  const std::string expected =
      QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
  EXPECT_EQ(GetFileMd5(path.toStdString()), expected);

  // The last byte counts: changing it changes the digest.
  bytes[1024] = static_cast<char>(bytes[1024] ^ 1);
  // QFile's WriteOnly truncates, so the rewrite leaves 1025 bytes with only the last one flipped.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  EXPECT_NE(GetFileMd5(path.toStdString()), expected);
}

TEST(Md5Test, UnreadableFilesGiveNoDigest) {
  QTemporaryDir dir;
  EXPECT_EQ(GetFileMd5((dir.path() + "/missing.bin").toStdString()), "");
  // A folder has no readable data and must not hash as if it were an empty file.
  EXPECT_EQ(GetFileMd5(dir.path().toStdString()), "");  // a folder
}

}  // namespace
