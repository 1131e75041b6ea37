// One record of a part's upload state: what the user does to an upload
// (start, pause, another file) and what the engine does with it (offset,
// paused after a failure, finished) stay one state, in the window's store,
// in the engine and in what a save writes, whatever order they come in.
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "MainWindowEnv.h"
#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeUploads.h"
#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Md5.h"
#include "platform/Singleton.h"
#include "server/upload/VideoUploadManager.h"
#include "shell/UiMainWindow.h"

namespace {

constexpr qint64 kBlock = 1048576;
const char kAddress[] = "/get_vupload_url";

// Waits without running the GUI's events (so that queued reports stay
// queued); false when the time is up.
bool WaitWithoutEvents(const std::function<bool()>& pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class MainWindowUploadStateTest : public MainWindowTest {
 protected:
  // What the user left of a part's upload.
  struct Expected {
    QString path;
    bool paused = false;
    qint64 offset = 0;
    qint64 size = 0;
  };

  void SetUp() override {
    MainWindowTest::SetUp();
    OpenDatabase();
  }

  void TearDown() override {
    if (site_) {
      FakeReplyGate::Of(*site_).OpenAll();
      FakeUploads::Of(*site_).Release();
    }
    MainWindowTest::TearDown();
  }

  // Logged in with the member's database open, without the window's restore.
  void OpenDatabase() {
    StoreAccount();
    LoggedOutFlag = false;
    ArchiveStore::GetInstance()->Reload();
  }

  // An archive the client commits once its parts have uploaded.
  static qint64 StoreArchive() {
    ugcInfo archive = testutil::ConfirmedArchive("ready");
    ArchiveStore::GetInstance()->AddUgcInfo(archive);
    return archive.id;
  }

  // A local part uploading a new file of `size` bytes. With an address the
  // site holds its first `offset` bytes already; without one it never sent
  // anything. A recorded size of -1 is the file's size.
  qint64 StorePart(qint64 archive, const std::string& name, qint64 size, bool paused,
                   bool address, qint64 offset = 0, qint64 recorded_size = -1) {
    videoInfo part;
    part.tree_id = archive;
    part.eptitle = name;
    part.index_order = static_cast<int>(ArchiveStore::GetInstance()->GetVideosOfUgc(archive).size()) + 1;
    part.upload.filepath = MakeVideo(QString::fromStdString(name) + ".mp4", size).toStdWString();
    part.upload.filesize = recorded_size < 0 ? size : recorded_size;
    part.upload.paused = paused;
    part.upload.offset = offset;
    if (address) {
      part.upload.filename = name + ".mp4";
      part.upload.upload_url = FakeUploads::UrlFor(*site_, part.upload.filename);
      if (offset > 0)
        FakeUploads::Of(*site_).Preload(part.upload.filename, std::string(offset, 'v'), size);
    }
    ArchiveStore::GetInstance()->AddVideoInfo(part);
    return part.upload.id;
  }

  static uploadInfo Stored(qint64 part) {
    return ArchiveStore::GetInstance()->GetVideoInfo(part).upload;
  }

  static void ExpectState(const char* when, qint64 part, const Expected& expected) {
    SCOPED_TRACE(when);
    const uploadInfo stored = Stored(part);
    EXPECT_EQ(QString::fromStdWString(stored.filepath), expected.path);
    EXPECT_EQ(stored.paused, expected.paused);
    EXPECT_EQ(stored.offset, expected.offset);
    EXPECT_EQ(stored.filesize, expected.size);
    EXPECT_FALSE(stored.finished);
  }

  // A part restored (paused or not) while its address is on the way, the
  // user's actions on it, then the submission's save; the user left it
  // started.
  qint64 StartedWhileWaitingThenSaved(bool restored_paused,
                                      const std::function<void(qint64)>& actions,
                                      Expected* left) {
    FakeReplyGate::Of(*site_).Hold(kAddress);
    const qint64 archive = StoreArchive();
    const qint64 part = StorePart(archive, "clip", 3000, restored_paused, false);
    Window()->ReloadUploads();
    actions(part);
    Window()->sltSubmit(archive);  // saves the uploads
    *left = {QString::fromStdWString(Stored(part).filepath), false, 0, 3000};
    return part;
  }

  // The exit's save: leaving as the user does, up to the engine's save.
  void Leave() {
    auto saved = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(Window()->UploadManager(), &VideoUploadManager::sigSavedToDB,
                     [saved] { *saved = true; });
    Window()->sltDoExit();
    // Blocks still at the site end, as they do at a real exit.
    FakeUploads::Of(*site_).Release();
    ASSERT_TRUE(testutil::WaitUntil([&] { return saved->load(); }));
  }

  // A new start of the client and the member's login: nothing is left in
  // memory, the window restores what was saved. Uploads wait at the site.
  void StartAgain() {
    DestroyWindow();
    Singleton<ArchiveStore>::Destroy();
    Singleton<DBHelper>::Destroy();
    FakeUploads::Of(*site_).Hold();
    LogIn();
  }

  // Lets the site answer (but for the commit, which would take the part
  // away), starts the part when the user left it paused and waits for
  // every file to be complete; the part's file arrives whole, its first
  // block from where it was left.
  void ExpectUploadsFrom(qint64 part, const Expected& expected, int files) {
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/add");
    gate.Open(kAddress);
    FakeUploads& uploads = FakeUploads::Of(*site_);
    uploads.Release();
    if (expected.paused) Window()->sltStartItem(part);
    ASSERT_TRUE(testutil::WaitUntil([&] { return uploads.CompleteFiles() == files; }));
    const std::string name = Stored(part).filename;
    EXPECT_EQ(uploads.Md5(name), GetFileMd5(expected.path.toStdString()));
    for (const UploadAttempt& attempt : uploads.Attempts()) {
      if (attempt.name != name) continue;
      EXPECT_EQ(attempt.start, expected.offset);
      break;
    }
  }
};

// A paused part restored while it still waits for its upload address is
// started, and a submission saves the uploads before the address comes:
// the address starts the file, which then commits the archive, as the user
// was told.
TEST_F(MainWindowUploadStateTest, StartedWhileWaitingForItsAddressUploadsAfterASave) {
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Hold(kAddress);
  const qint64 archive = StoreArchive();
  const qint64 part = StorePart(archive, "clip", 3000, true, false);
  const QString path = QString::fromStdWString(Stored(part).filepath);
  Window()->ReloadUploads();
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(kAddress) == 1; }));

  Window()->sltStartItem(part);
  Window()->sltSubmit(archive);
  EXPECT_EQ(ConfirmTexts(), QStringList{QStringLiteral("Pls wait for all videos uploading complete")});
  testutil::PumpEvents(std::chrono::milliseconds(50));
  gate.Open(kAddress);

  ASSERT_TRUE(testutil::WaitUntil([&] { return Count("/api/archive/add") == 1; }));
  FakeUploads& uploads = FakeUploads::Of(*site_);
  EXPECT_EQ(uploads.CompleteFiles(), 1);
  ASSERT_FALSE(uploads.Attempts().empty());
  EXPECT_EQ(uploads.Md5(uploads.Attempts().front().name), GetFileMd5(path.toStdString()));
  ASSERT_TRUE(WaitForTasks());
}

// Orderings of the user's actions and the engine's work in which the
// engine's state and the window's store used to part: after each, the
// store holds what the user left, the exit's save writes it, a new start
// restores it, and the file goes up whole from where it was left.
TEST_F(MainWindowUploadStateTest, EveryOrderingIsSavedAndRestoredAsLeft) {
  struct Case {
    const char* name;
    int files;  // complete at the site in the end
    // Runs the ordering on a fresh login; returns the part and fills in
    // what the user left of it.
    std::function<qint64(Expected*)> run;
  };
  const Case cases[] = {
      {"restored paused without address, started, saved", 1,
       [this](Expected* left) {
         return StartedWhileWaitingThenSaved(
             true, [this](qint64 part) { Window()->sltStartItem(part); }, left);
       }},
      {"restored without address, paused, started, saved", 1,
       [this](Expected* left) {
         return StartedWhileWaitingThenSaved(
             false,
             [this](qint64 part) {
               Window()->sltPauseItem(part);
               Window()->sltStartItem(part);
             },
             left);
       }},
      {"paused while waiting in the queue, its report on the way", 2,
       [this](Expected* left) {
         FakeUploads::Of(*site_).Hold();
         const qint64 archive = StoreArchive();
         StorePart(archive, "first", 3000, false, true);
         const qint64 part = StorePart(archive, "second", 3 * kBlock, false, true, kBlock);
         Window()->sltTaskNum(4);  // one file at a time
         auto queued = std::make_shared<std::atomic<bool>>(false);
         QObject::connect(Window()->UploadManager(), &VideoUploadManager::sigUpdateProgress,
                          [queued, part](uploadInfo record, int, QString, bool, QString) {
                            if (record.id == part) *queued = true;
                          });
         Window()->ReloadUploads();
         EXPECT_TRUE(WaitWithoutEvents([&] { return queued->load(); }));
         Window()->sltPauseItem(part);
         testutil::PumpEvents(std::chrono::milliseconds(50));  // the report arrives
         *left = {QString::fromStdWString(Stored(part).filepath), true, kBlock, 3 * kBlock};
         return part;
       }},
      {"given another file while a save waits", 2,
       [this](Expected* left) {
         const qint64 archive = StoreArchive();
         StorePart(archive, "first", 1000, false, true);
         const qint64 part = StorePart(archive, "old", 3000, true, true);
         // The engine's thread is held while it writes the first file's
         // end, so the submission's save waits behind it.
         auto writing = std::make_shared<std::atomic<bool>>(false);
         auto go_on = std::make_shared<std::atomic<bool>>(false);
         Window()->UploadManager()->SetProgressSaveForTesting(
             nullptr, [writing, go_on](const std::map<qint64, uploadInfo>&) {
               *writing = true;
               WaitWithoutEvents([&] { return go_on->load(); });
             });
         Window()->ReloadUploads();
         EXPECT_TRUE(testutil::WaitUntil([&] { return writing->load(); }));
         Window()->sltSubmit(archive);
         FakeReplyGate::Of(*site_).Hold(kAddress);
         const QString path = MakeVideo("new.mp4", 5000);
         Window()->sltChangeVideo(path, part);
         *go_on = true;
         *left = {path, false, 0, 5000};
         return part;
       }},
      {"size read again at the restore, saved", 1,
       [this](Expected* left) {
         const qint64 archive = StoreArchive();
         const qint64 part = StorePart(archive, "clip", 3 * kBlock, true, true, kBlock, 0);
         Window()->ReloadUploads();
         Window()->sltSubmit(archive);
         *left = {QString::fromStdWString(Stored(part).filepath), true, kBlock, 3 * kBlock};
         return part;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Expected left;
    const qint64 part = c.run(&left);
    ExpectState("before leaving", part, left);
    Leave();
    ExpectState("as saved", part, left);
    StartAgain();
    ExpectState("restored", part, left);
    ExpectUploadsFrom(part, left, c.files);
    TearDown();
    SetUp();
  }
}

}  // namespace
