// Cover downloads into the user's cover cache.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "server/ArchiveTaskEnv.h"
#include "foundation/Profile.h"
#include "server/endpoints/DownPixTask.h"
#include "server/tasks/TaskMessages.h"

// Each test gets a fresh cover cache from the profile and a fake site holding one picture at a
// three-segment path.
class DownPixTaskTest : public ArchiveTaskTest {
 protected:
  void SetUp() override {
    ArchiveTaskTest::SetUp();
    cache_ = Profile::GetInstance()->GetCoverCacheDir();
    // An empty path would make QDir look at the current directory, so every file check below would
    // inspect the wrong place.
    ASSERT_FALSE(cache_.isEmpty());
    state().PutPicture("/pictures/a/b/cover_9.png", "PICTURE");
  }

  // The task reports through its caught message: wparam 1 means the cover was stored, and 0 means
  // nothing was.
  CaughtMessage Download(const std::string& url) { return RunTask<DownPixTask>(window(), url); }

  // Only plain files are listed, sorted by name, so a stray temporary file or a wrongly named
  // cover fails the comparison.
  QStringList CacheFiles() { return QDir(cache_).entryList(QDir::Files, QDir::Name); }

  QString cache_;
};

TEST_F(DownPixTaskTest, DownloadsIntoTheCacheUnderTheLastSegment) {
  const CaughtMessage& m = Download(site_->HttpUrl("/pictures/a/b/cover_9.png"));
  EXPECT_EQ(WM_TASK_DOWN_PIX, m.message);
  EXPECT_EQ(1u, m.wparam);
  EXPECT_EQ(QStringList{"cover_9.png"}, CacheFiles());
  EXPECT_EQ(QByteArray("PICTURE"), testutil::ReadFile(cache_ + "/cover_9.png"));
  // The mask keeps Qt's user, group and other bits and drops the owner bits. The cover must
  // therefore be readable and writable by the user, with no group or other access.
  EXPECT_EQ(QFile::permissions(cache_ + "/cover_9.png") & 0x0777,
            QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(DownPixTaskTest, FailedTransferLeavesNoFile) {
  BreakArchiveServer();
  // Nothing listens on port 1, so the connection is refused before any bytes arrive.
  const CaughtMessage& refused = Download("http://127.0.0.1:1/pictures/cover_9.png");
  EXPECT_EQ(0u, refused.wparam);
  // An error page is no picture either.
  const CaughtMessage& missing = Download(site_->HttpUrl("/pictures/nothing.png"));
  EXPECT_EQ(0u, missing.wparam);
  EXPECT_TRUE(CacheFiles().isEmpty());
}

// A cover already in the cache is not replaced. The downloaded bytes stay in the .btemp file
// beside it, and the task still reports success.
TEST_F(DownPixTaskTest, ExistingCoverIsKeptAndTheTemporaryFileRemains) {
  ASSERT_TRUE(WriteTestFile(cache_ + "/cover_9.png", "OLD"));
  const CaughtMessage& m = Download(site_->HttpUrl("/pictures/a/b/cover_9.png"));
  EXPECT_EQ(1u, m.wparam);
  EXPECT_EQ(QByteArray("OLD"), testutil::ReadFile(cache_ + "/cover_9.png"));
  EXPECT_EQ(QByteArray("PICTURE"), testutil::ReadFile(cache_ + "/cover_9.png.btemp"));
}

// An empty last segment, "..", or one that climbs with backslashes must be rejected before any
// request is sent. That is why the site's request count must not move.
TEST_F(DownPixTaskTest, UnsafeNamesDownloadNothing) {
  for (const std::string& url :
       {site_->HttpUrl("/pictures/"), site_->HttpUrl("/pictures/.."),
        site_->HttpUrl("/pictures/..\\..\\escape.png")}) {
    const std::size_t before = site_->Requests().size();
    const CaughtMessage& m = Download(url);
    EXPECT_EQ(0u, m.wparam) << url;
    EXPECT_EQ(before, site_->Requests().size()) << url;
  }
  EXPECT_TRUE(CacheFiles().isEmpty());
  // The parent of the cache is checked as well, because an escaping name would land there.
  EXPECT_TRUE(QDir(cache_ + "/..").entryList({"escape*"}).isEmpty());
}

TEST_F(DownPixTaskTest, OnlyWebAddressesAreFetched) {
  QTemporaryDir dir;
  const QString secret = dir.path() + "/secret.png";
  ASSERT_TRUE(WriteTestFile(secret, "SECRET"));
  const CaughtMessage& m = Download("file://" + secret.toStdString());
  EXPECT_EQ(0u, m.wparam);
  EXPECT_TRUE(CacheFiles().isEmpty());
}

// The first download opens a connection. The next eleven must reuse it, so the count of accepted
// connections stays at its value after the first.
TEST_F(DownPixTaskTest, APageOfCoversComesOverTheFirstCoversConnection) {
  for (int i = 0; i < 12; ++i)
    state().PutPicture("/pictures/page/cover_" + std::to_string(i) + ".png", "PICTURE");
  ASSERT_EQ(1u, Download(site_->HttpUrl("/pictures/page/cover_0.png")).wparam);
  const int after_first = site_->AcceptedConnections(false);
  for (int i = 1; i < 12; ++i) {
    const std::string url = site_->HttpUrl("/pictures/page/cover_" + std::to_string(i) + ".png");
    ASSERT_EQ(1u, Download(url).wparam) << url;
  }
  EXPECT_EQ(site_->AcceptedConnections(false), after_first);
  EXPECT_EQ(12, CacheFiles().size());
}
