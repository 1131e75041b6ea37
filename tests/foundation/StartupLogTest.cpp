/*
 * Tests StartupLog::Init, which keeps an existing log of at most 2,000,000 bytes and appends a
 * start line to it. A larger log leaves an empty file and Init returns false. Also tests
 * GetDataDir, which builds the folder from XDG_DATA_HOME, or from HOME plus .local/share. It
 * creates missing parents with owner-only rights and creates the folder again if it has been
 * removed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/DataDir.h"
#include "foundation/StartupLog.h"
#include "support/TestUtil.h"

namespace {

// The expected start line: the program's start text followed by 71 dashes.
const std::string kStartLine = std::string("程序启动") + std::string(71, '-');

// Fills the file with 'a' in 64 KiB blocks, cutting the last block to what remains, so the file
// has exactly size bytes.
void WriteBytes(const QString& path, qint64 size) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QByteArray block(64 * 1024, 'a');
  qint64 left = size;
  while (left > 0) {
    qint64 n = std::min<qint64>(left, block.size());
    file.write(block.constData(), n);
    left -= n;
  }
}

TEST(StartupLog, TwoMillionBytesIsTheLargestLogKept) {
  struct Case {
    qint64 old_size;
    bool kept;
  } cases[] = {{0, true}, {2000000, true}, {2000001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_size);
    testutil::ScopedLogFile log;  // restores a throw-away log afterwards
    QString path = log.Path();
    QFile::remove(path);
    if (c.old_size > 0) WriteBytes(path, c.old_size);
    EXPECT_EQ(StartupLog::Init(path), c.kept);
    QByteArray raw = testutil::ReadFile(path);
    if (c.kept) {
      ASSERT_GT(raw.size(), c.old_size);
      // Only the bytes after the old content are new. They are unscrambled before the start line,
      // which ends in CRLF, is searched for.
      std::string text = testutil::Unscramble(raw.mid(int(c.old_size)));
      EXPECT_EQ(text.front(), '[');
      EXPECT_NE(text.find(":INFO:main.cpp("), std::string::npos);
      EXPECT_NE(text.find(")] " + kStartLine + "\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(raw.size(), 0);  // deleted, and no start line
    }
  }
}

TEST(DataDir, CreatedOwnerOnlyWithMissingParents) {
  testutil::ScopedDataHome home;
  qputenv("XDG_DATA_HOME", (home.Home() + "/deeper/still").toLocal8Bit());
  // Clears the cached folder, so the new XDG_DATA_HOME is read.
  ResetDataDirForTesting();
  QString dir = GetDataDir();
  EXPECT_EQ(dir, home.Home() + "/deeper/still/Quorugc");
  QFileInfo info(dir);
  ASSERT_TRUE(info.isDir());
  // None of the group or other bits may remain set.
  EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                  QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
            QFile::Permissions());
  // Removed while running: the next call creates it again.
  QDir(dir).removeRecursively();
  EXPECT_TRUE(QFileInfo(GetDataDir()).isDir());
}

TEST(DataDir, FallsBackToHomeLocalShare) {
  testutil::ScopedDataHome home;
  QByteArray old_home = qgetenv("HOME");
  qunsetenv("XDG_DATA_HOME");
  qputenv("HOME", home.Home().toLocal8Bit());
  ResetDataDirForTesting();
  EXPECT_EQ(GetDataDir(), home.Home() + "/.local/share/Quorugc");
  qputenv("HOME", old_home);
}

}  // namespace
