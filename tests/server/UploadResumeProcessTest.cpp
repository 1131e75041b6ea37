// Upload progress across a kill -9 and a SIGTERM, with a real process, a
// real database and the stand-in site.
//
// The client program does not yet restore stored uploads on its own (that
// comes with the main window), so the child process is this test program
// run again as "UploadResumeChild.Run": it does what the client does after
// a login (reload the store, hand every unfinished part to the engine and
// start it) and connects TerminationSignals to the engine's save-and-stop,
// as the main window's exit does. Its engine clock moves one second per
// block result, so it saves every fifth block.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>

#include <SQLiteCpp/SQLiteCpp.h>

#include <csignal>
#include <cstdio>

#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/DataDir.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "platform/TerminationSignals.h"
#include "server/ServerSettings.h"
#include "server/VideoUploadManager.h"
#include "support/TestUtil.h"
#include "UploadTestSupport.h"

namespace {

using upload_test::UploadFixture;
constexpr qint64 kBlock = 1048576;
constexpr qint64 kFileSize = 64 * kBlock;
constexpr qint64 kHalf = 32 * kBlock;
constexpr int kMid = 4242;
constexpr char kChildVariable[] = "ZESTREL_UPLOAD_CHILD";

TEST(UploadResumeChild, Run) {
  if (qgetenv(kChildVariable).isEmpty()) GTEST_SKIP() << "runs only as the child process";
  ServerSettings::Reset();
  LoggedOutFlag = false;
  ArchiveStore::GetInstance()->Reload();
  auto engine = std::make_shared<VideoUploadManager>();
  static std::atomic<qint64> clock{0};
  engine->SetProgressSaveForTesting([] { return clock += 1000; }, nullptr);
  QEventLoop loop;
  QObject::connect(engine.get(), &VideoUploadManager::sigSavedToDB, &loop, &QEventLoop::quit);
  int unfinished = 0;
  QObject::connect(engine.get(), &VideoUploadManager::sigUpdateProgress, &loop,
                   [&](uploadInfo record, int, QString, bool failed, QString) {
                     if (failed) engine->ContinueUpload(record.id);
                     if (record.finished && --unfinished == 0) engine->StopAll();
                   });
  TerminationSignals termination;
  QObject::connect(&termination, &TerminationSignals::sigTerminationRequested, engine.get(),
                   [&](int) { engine->StopAll(); });
  engine->Init();
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllVideoInfo()) {
    if (entry.second.upload.finished) continue;
    ++unfinished;
    engine->AddUpload(entry.second.upload);
    engine->StartUpload(entry.second.upload);
  }
  std::printf("started %d\n", unfinished);
  std::fflush(stdout);
  loop.exec();
  engine.reset();
}

class UploadResumeProcessTest : public UploadFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.WriteClientSettings((GetDataDir() + "/zestrel.ini").toStdString()));
    Profile::GetInstance()->SetCurrentUser("demo", kMid, 2000000000, "key", true);
    LoggedOutFlag = false;
    ArchiveStore* store = ArchiveStore::GetInstance();
    store->Reload();
    ugcInfo archive;
    archive.title = "long";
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
    // The child reads the profile afresh; this process's copy is let go.
    Singleton<Profile>::Destroy();
  }

  void TearDown() override {
    for (QProcess* child : children_) {
      if (child->state() != QProcess::NotRunning) {
        child->kill();
        child->waitForFinished(5000);
      }
      delete child;
    }
    uploads_.Release();
    Singleton<ArchiveStore>::Destroy();
    Singleton<DBHelper>::Destroy();
    LoggedOutFlag = true;
  }

  QProcess* StartChild() {
    auto* child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, "1");
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=UploadResumeChild.Run"});
    children_.push_back(child);
    return child;
  }

  // A column of the part's row as another program sees the database file.
  qint64 StoredColumn(const std::string& column) {
    const QString path = home_.DataDir() + "/" + QString::number(kMid) + "/ugc_info.db";
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    db.setBusyTimeout(5000);
    return db.execAndGet("select " + column + " from archive_video where id = " +
                         std::to_string(record_.id))
        .getInt64();
  }
  qint64 StoredOffset() { return StoredColumn("offset"); }

  static bool Ended(QProcess* child) {
    return testutil::WaitUntil([&] { return child->state() == QProcess::NotRunning; },
                               std::chrono::seconds(60));
  }

  uploadInfo record_;
  std::vector<QProcess*> children_;
};

TEST_F(UploadResumeProcessTest, AKilledUploadResumesFromItsLastSave) {
  // Twenty blocks go through; the 21st waits at the site.
  uploads_.HoldFrom(21);
  QProcess* first = StartChild();
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1; }, std::chrono::seconds(60)));
  // Saved every fifth block while uploading: the 20th block's offset.
  ASSERT_TRUE(testutil::WaitUntil([&] { return StoredOffset() == kHalf + 20 * kBlock; }));
  ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
  ASSERT_TRUE(Ended(first));
  const qint64 saved = StoredOffset();
  const size_t sent_before = uploads_.Attempts().size();
  const long long held_before = uploads_.Held(record_.filename);
  uploads_.Release();

  QProcess* second = StartChild();
  ASSERT_TRUE(Ended(second));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);

  std::vector<UploadAttempt> attempts = uploads_.Attempts();
  ASSERT_GT(attempts.size(), sent_before);
  // The second run starts at the saved offset; what it sends again is at
  // most one save interval (five blocks) of what the site already held.
  EXPECT_EQ(attempts[sent_before].start, saved);
  int resent = 0;
  for (size_t i = sent_before; i < attempts.size(); ++i) {
    EXPECT_GE(attempts[i].start, saved);
    if (attempts[i].start < held_before) ++resent;
  }
  EXPECT_LE(resent, 5);
  EXPECT_EQ(uploads_.Held(record_.filename), kFileSize);
  EXPECT_EQ(uploads_.Md5(record_.filename), LocalMd5(record_));
  EXPECT_EQ(StoredOffset(), kFileSize);
  EXPECT_EQ(StoredColumn("finished"), 1);
}

TEST_F(UploadResumeProcessTest, SigtermSavesWhatTheSiteConfirmedAndEndsWithZero) {
  // 22 blocks go through (saved up to the 20th), the 23rd waits.
  uploads_.HoldFrom(23);
  QProcess* child = StartChild();
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads_.Waiting() == 1; }, std::chrono::seconds(60)));
  ASSERT_TRUE(testutil::WaitUntil([&] { return StoredOffset() == kHalf + 20 * kBlock; }));
  const long long confirmed = uploads_.Held(record_.filename);
  ASSERT_EQ(confirmed, kHalf + 22 * kBlock);
  ::kill(static_cast<pid_t>(child->processId()), SIGTERM);
  // The engine saves before it waits for the block on the way.
  ASSERT_TRUE(testutil::WaitUntil([&] { return StoredOffset() == confirmed; }));
  uploads_.Release();
  ASSERT_TRUE(Ended(child));
  EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child->exitCode(), 0);
  EXPECT_EQ(StoredOffset(), confirmed);
  EXPECT_EQ(StoredColumn("finished"), 0);
}

}  // namespace
