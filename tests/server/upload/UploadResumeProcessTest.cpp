// Upload progress across a kill -9 and a SIGTERM: the real client program
// with a prepared data folder (a logged-in user whose key the stand-in site
// renews, a filled-in archive whose 64 MiB file is half uploaded, the site
// holding that half). At start the client renews the key and resumes the
// stored upload; its engine saves the rows that moved while it uploads; once
// the file is up the archive is committed, exactly once.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>

#include <csignal>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/DataDir.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "fakesite/FakeAccountRoutes.h"
#include "support/ChildProcess.h"
#include "support/TestUtil.h"
#include "server/UploadTestSupport.h"

namespace {

using upload_test::UploadFixture;
constexpr qint64 kBlock = 1048576;
constexpr qint64 kFileSize = 64 * kBlock;
constexpr qint64 kHalf = 32 * kBlock;

class UploadResumeProcessTest : public UploadFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.WriteClientSettings((GetDataDir() + "/zestrel.ini").toStdString()));
    const std::string key = FakeAccounts::IssueKey(site_, FakeAccounts::kDemoMid);
    Profile::GetInstance()->SetCurrentUser(FakeAccounts::kDemoName, FakeAccounts::kDemoMid,
                                           static_cast<int>(QDateTime::currentSecsSinceEpoch()) + 86400,
                                           key, true);
    LoggedOutFlag = false;
    ArchiveStore* store = ArchiveStore::GetInstance();
    store->Reload();
    // Filled in: once its file is up the client commits it.
    ugcInfo archive = testutil::ConfirmedArchive("long");
    store->AddUgcInfo(archive);
    ASSERT_GT(archive.id, 0);
    record_ = MakeFile(1, kFileSize);
    videoInfo part;
    part.tree_id = archive.id;
    part.eptitle = "P1";
    part.upload = record_;
    part.upload.id = -1;
    part.upload.offset = kHalf;
    store->AddVideoInfo(part);
    ASSERT_GT(part.upload.id, 0);
    record_.id = part.upload.id;
    // The first half reached the site in an earlier run.
    QFile file(QString::fromStdWString(record_.filepath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    uploads_.Preload(record_.filename, file.read(kHalf).toStdString(), kFileSize);
    // The client reads the profile afresh; this process's copy is let go.
    Singleton<Profile>::Destroy();
  }

  void TearDown() override {
    for (QProcess* child : children_) {
      testutil::EndChild(*child);
      delete child;
    }
    uploads_.Release();
    Singleton<ArchiveStore>::Destroy();
    Singleton<DBHelper>::Destroy();
    LoggedOutFlag = true;
  }

  QProcess* StartClient() {
    auto* client = new QProcess;
    testutil::StartClient(*client);
    children_.push_back(client);
    return client;
  }

  int StoredRunId() { return testutil::StoredRunId(home_.DataDir()); }
  qint64 StoredColumn(const std::string& column) {
    return testutil::StoredPartColumn(home_.DataDir(), FakeAccounts::kDemoMid, record_.id, column);
  }
  qint64 StoredOffset() { return StoredColumn("offset"); }
  static bool Ended(QProcess* child) { return testutil::WaitEnded(*child); }
  int Count(const std::string& path) { return static_cast<int>(site_.RequestsTo(path).size()); }

  uploadInfo record_;
  std::vector<QProcess*> children_;
};

TEST_F(UploadResumeProcessTest, AKilledUploadResumesFromItsLastSave) {
  // The site takes a block every 150 ms: the client saves after 16 MiB once
  // a second has passed, long before the file is done.
  uploads_.SetPolicy([](const UploadAttempt&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return UploadAnswer();
  });
  QProcess* first = StartClient();
  ASSERT_TRUE(testutil::WaitUntil([&] { return StoredOffset() > kHalf; }, std::chrono::seconds(60)));
  // The kill comes while the client's next block waits at the site: every
  // block the first run sent has reached the site by then. (A block still
  // in the socket when the client dies could reach the site only after the
  // second run started, and pass for its first one.)
  uploads_.Hold();
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1; }, std::chrono::seconds(60)));
  ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
  ASSERT_TRUE(Ended(first));
  uploads_.SetPolicy(nullptr);
  EXPECT_GE(Count("/api/login/renewToken"), 1);  // the uploads came back after the renewal
  EXPECT_EQ(Count("/api/archive/add"), 0);       // not yet up: nothing committed
  const qint64 saved = StoredOffset();
  std::vector<UploadAttempt> before = uploads_.Attempts();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.front().start, kHalf);  // the first run resumed from the stored half
  long long sent_end = 0;
  for (const UploadAttempt& a : before) sent_end = std::max(sent_end, a.end + 1);
  // Never ahead of the site.
  EXPECT_LE(saved, sent_end);

  // The held block of the dead client is stored (its answer finds nobody).
  uploads_.Release();
  QProcess* second = StartClient();
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Held(record_.filename) == kFileSize; },
                                  std::chrono::seconds(60)));
  // The file up, the filled-in archive is committed with the site's file
  // name, and its rows leave the database.
  ASSERT_TRUE(testutil::WaitUntil([&] { return Count("/api/archive/submit") == 1; }));
  ASSERT_TRUE(testutil::WaitUntil([&] { return StoredOffset() == -1; }));
  std::vector<UploadAttempt> attempts = uploads_.Attempts();
  ASSERT_GT(attempts.size(), before.size());
  // The second run starts at the saved offset; what it sends again is at
  // most one save interval (16 MiB) of what the first run had sent.
  EXPECT_EQ(attempts[before.size()].start, saved);
  long long resent = 0;
  for (size_t i = before.size(); i < attempts.size(); ++i) {
    EXPECT_GE(attempts[i].start, saved);
    if (attempts[i].start < sent_end) resent += attempts[i].end + 1 - attempts[i].start;
  }
  EXPECT_LE(resent, VideoUploadManager::kSaveBytes + kBlock);
  EXPECT_EQ(uploads_.Md5(record_.filename), LocalMd5(record_));

  ::kill(static_cast<pid_t>(second->processId()), SIGTERM);
  ASSERT_TRUE(Ended(second));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  // Committed exactly once.
  ASSERT_EQ(Count("/api/archive/add"), 1);
  EXPECT_NE(site_.LastRequestTo("/api/archive/add").Param("videos").find(record_.filename),
            std::string::npos);
  EXPECT_EQ(Count("/api/archive/submit"), 1);
}

TEST_F(UploadResumeProcessTest, SigtermSavesWhatTheSiteConfirmedAndEndsWithZero) {
  const int run_before = StoredRunId();
  // 20 blocks go through, the 21st waits at the site.
  uploads_.HoldFrom(21);
  QProcess* client = StartClient();
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1; }, std::chrono::seconds(60)));
  const long long confirmed = uploads_.Held(record_.filename);
  ASSERT_EQ(confirmed, kHalf + 20 * kBlock);
  ::kill(static_cast<pid_t>(client->processId()), SIGTERM);
  // The engine saves before it waits for the block on the way.
  ASSERT_TRUE(testutil::WaitUntil([&] { return StoredOffset() == confirmed; }));
  uploads_.Release();
  ASSERT_TRUE(Ended(client));
  EXPECT_EQ(client->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(client->exitCode(), 0);
  EXPECT_EQ(StoredOffset(), confirmed);
  EXPECT_EQ(StoredColumn("finished"), 0);
  // The profile was written at the end: the client's run is counted in it.
  EXPECT_EQ(StoredRunId(), run_before + 1);
}

}  // namespace
