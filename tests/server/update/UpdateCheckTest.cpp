// The update check: version comparison, the stored installer's life cycle
// and the release notes, against the stand-in site's download server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "server/ArchiveTaskEnv.h"
#include "server/update/GetUpdateInfoTask.h"
#include "server/tasks/TaskMessages.h"

namespace {

// One row of the table below: the text, the pieces SplitVersion should give, and whether
// CompareVersion calls it newer.
struct VersionCase {
  const char* version;
  std::vector<int> pieces;
  bool newer;  // than the client's 1.2.2.4
};

const VersionCase kVersions[] = {
    {"1.2.3", {1, 2, 3}, true},
    {"1.2.2.4", {1, 2, 2, 4}, false},
    {"1.2.2", {1, 2, 2}, false},
    {"1.10", {1, 10}, true},  // numbers, not text
    {"1.2.2.4.1", {1, 2, 2, 4, 1}, false},
    {"1.2.2.5beta", {1, 2, 2, 5}, true},
    {"1.2.", {1, 2}, false},
    {".5", {0, 5}, false},
    {"", {}, false},
    {"2", {2}, true},
};

}  // namespace

TEST(UpdateVersionTest, SplitAndCompare) {
  const std::vector<int> client = GetUpdateInfoTask::SplitVersion("1.2.2.4");
  for (const VersionCase& c : kVersions) {
    const std::vector<int> pieces = GetUpdateInfoTask::SplitVersion(c.version);
    EXPECT_EQ(c.pieces, pieces) << c.version;
    EXPECT_EQ(c.newer, GetUpdateInfoTask::CompareVersion(pieces, client)) << c.version;
  }
}

// SetUp serves version 1.2.3 as forced, with known installer bytes and two feature lines, one of
// them non-ASCII, and caches the local installer path.
class UpdateCheckTest : public ArchiveTaskTest {
 protected:
  void SetUp() override {
    ArchiveTaskTest::SetUp();
    FakeArchiveState::UpdateSettings update;
    update.version = "1.2.3";
    update.installer = "the new installer";
    update.features = {"faster uploads", "新的封面"};
    update.forced = true;
    state().SetUpdate(update);
    installer_ = GetUpdateInfoTask::InstallerPath();
  }

  CaughtMessage Check(bool startup) {
    return RunTask<GetUpdateInfoTask>(window(), startup);
  }

  // A start-up check with no installer downloads it and tells nobody.
  void DownloadAtStartup() {
    // The count is taken before the check, so an unchanged count afterwards shows the start-up
    // download posted no message.
    const std::size_t before = catcher_->caught().size();
    auto task = std::make_shared<GetUpdateInfoTask>(window(), true);
    task->Init();
    // The test's own reference is dropped right after Init, yet the installer still appears below,
    // so the download goes on without it.
    task.reset();
    ASSERT_TRUE(testutil::WaitUntil([&] { return QFile::exists(installer_); }));
    // Waiting a little longer gives any late message time to arrive before the count is compared.
    testutil::PumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(before, catcher_->caught().size());
  }

  QStringList LeftoversInDataFolder() {
    // The pattern matches both the installer and its ".sig" file, so any partial or stray file
    // left by a download also shows up.
    return QDir(home_->DataDir()).entryList({"quorvaneUploader.exe*"}, QDir::Files);
  }

  // The message goes out before the stored installer is deleted.
  bool InstallerGone() {
    return testutil::WaitUntil([&] { return !QFile::exists(installer_); });
  }

  QString installer_;
};

// A served version equal to the client's is not newer, so a stored installer is removed and no
// notes are read.
TEST_F(UpdateCheckTest, NotNewerDeletesTheStoredInstaller) {
  FakeArchiveState::UpdateSettings update = state().Update();
  update.version = "1.2.2.4";
  state().SetUpdate(update);
  ASSERT_TRUE(WriteTestFile(installer_, "old installer"));
  const CaughtMessage& m = Check(false);
  ASSERT_TRUE(m.update);
  EXPECT_FALSE(m.update->failed);
  EXPECT_FALSE(m.update->list_read);
  EXPECT_EQ("1.2.2.4", m.update->version);
  EXPECT_FALSE(m.update->startup);
  EXPECT_TRUE(InstallerGone());
}

// After the start-up download, the data folder holds exactly the installer and its signature. The
// next start-up check offers the local path as exeurl and turns the features into wide strings.
TEST_F(UpdateCheckTest, StartupDownloadThenNextCheckOffersTheInstallerWithNotes) {
  DownloadAtStartup();
  EXPECT_EQ(QByteArray("the new installer"), testutil::ReadFile(installer_));
  EXPECT_EQ((QStringList{"quorvaneUploader.exe", "quorvaneUploader.exe.sig"}),
            LeftoversInDataFolder());
  EXPECT_FALSE(testutil::ReadFile(GetUpdateInfoTask::SignaturePath(installer_)).isEmpty());
  EXPECT_EQ(1u, site_->RequestsTo("/winclient/uploader/lastest/setup.bin.sig").size());
  EXPECT_EQ("AutoUpdateAgent",
            site_->LastRequestTo("/winclient/uploader/lastest/setup.bin").Header("User-Agent"));

  const CaughtMessage& m = Check(true);
  ASSERT_TRUE(m.update);
  EXPECT_TRUE(m.update->startup);
  EXPECT_TRUE(m.update->list_read);
  EXPECT_FALSE(m.update->failed);
  EXPECT_TRUE(m.update->forced);
  EXPECT_EQ("1.2.3", m.update->version);
  EXPECT_EQ(installer_.toStdString(), m.update->exeurl);
  EXPECT_EQ((std::vector<std::wstring>{L"faster uploads", L"新的封面"}), m.update->feature);
  EXPECT_TRUE(QFile::exists(installer_));
}

// Without a stored installer, a user's check answers at once with list_read false and then
// downloads; only one message is posted in all.
TEST_F(UpdateCheckTest, UsersCheckWithoutInstallerAnswersBeforeDownloading) {
  const CaughtMessage& m = Check(false);
  ASSERT_TRUE(m.update);
  EXPECT_FALSE(m.update->list_read);
  EXPECT_FALSE(m.update->failed);
  ASSERT_TRUE(testutil::WaitUntil([&] { return QFile::exists(installer_); }));
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(1u, catcher_->caught().size());
}

// Bytes that do not match the configured MD5 are deleted before the notes are fetched; a later
// start-up check downloads again.
TEST_F(UpdateCheckTest, Md5MismatchDeletesAndTheNextCheckDownloadsAgain) {
  ASSERT_TRUE(WriteTestFile(installer_, "a broken installer"));
  const CaughtMessage& m = Check(false);
  ASSERT_TRUE(m.update);
  EXPECT_FALSE(m.update->list_read);
  EXPECT_TRUE(InstallerGone());
  EXPECT_TRUE(site_->RequestsTo("/winclient/uploader/lastest/notes.json").empty());

  DownloadAtStartup();
  EXPECT_EQ(QByteArray("the new installer"), testutil::ReadFile(installer_));
}

// An upper-case hex MD5 never matches, and two rounds show the installer is deleted each time, not
// just once.
TEST_F(UpdateCheckTest, UpperCaseMd5NeverMatches) {
  FakeArchiveState::UpdateSettings update = state().Update();
  update.md5 = QByteArray::fromStdString(FakeSite::Md5Hex(update.installer)).toUpper().toStdString();
  state().SetUpdate(update);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(WriteTestFile(installer_, "the new installer"));
    const CaughtMessage& m = Check(false);
    ASSERT_TRUE(m.update);
    EXPECT_FALSE(m.update->list_read);
    EXPECT_TRUE(InstallerGone()) << round;
  }
}

// An installer whose bytes cannot be read has no digest: it is not offered,
// even when the configuration names no MD5 either.
TEST_F(UpdateCheckTest, UnreadableInstallerIsNeverOffered) {
  // This configuration has no md5 key at all.
  const std::string base = site_->HttpUrl("/winclient/uploader/lastest/");
  state().InjectReply("/winclient/uploader/lastest/config.txt",
                      nlohmann::json({{"version", "1.2.3"},
                                      {"infourl", base + "notes.json"},
                                      {"exeurl", base + "setup.bin"}})
                          .dump());
  // A folder at the installer path exists but cannot be read as a file, so no digest can be taken.
  ASSERT_TRUE(QDir().mkpath(installer_));  // present, but no file to read
  const CaughtMessage& m = Check(false);
  ASSERT_TRUE(m.update);
  EXPECT_FALSE(m.update->list_read);
  EXPECT_FALSE(m.update->failed);
  EXPECT_TRUE(site_->RequestsTo("/winclient/uploader/lastest/notes.json").empty());
}

// A negative config code fails the check, and so does a notes code of 500. Notes with neither code
// nor data count as read and carry the forced flag with an empty feature list.
TEST_F(UpdateCheckTest, ErrorCodesAndMissingNotes) {
  state().InjectReply("/winclient/uploader/lastest/config.txt", R"({"code":-404})");
  const CaughtMessage& config_fail = Check(false);
  ASSERT_TRUE(config_fail.update);
  EXPECT_TRUE(config_fail.update->failed);

  // A matching installer is stored so the check goes on to request the notes.
  ASSERT_TRUE(WriteTestFile(installer_, "the new installer"));
  state().InjectReply("/winclient/uploader/lastest/notes.json", R"({"code":500,"data":[]})");
  const CaughtMessage& notes_fail = Check(false);
  ASSERT_TRUE(notes_fail.update);
  EXPECT_TRUE(notes_fail.update->failed);
  EXPECT_FALSE(notes_fail.update->list_read);

  state().InjectReply("/winclient/uploader/lastest/notes.json", R"({"status":true})");
  const CaughtMessage& no_data = Check(false);
  ASSERT_TRUE(no_data.update);
  EXPECT_FALSE(no_data.update->failed);
  EXPECT_TRUE(no_data.update->list_read);
  EXPECT_TRUE(no_data.update->forced);
  EXPECT_TRUE(no_data.update->feature.empty());
}

// A configuration that is not JSON gives an empty version rather than a failure, and so removes
// the stored installer.
TEST_F(UpdateCheckTest, ConfigurationThatIsNoJsonCountsAsNotNewer) {
  ASSERT_TRUE(WriteTestFile(installer_, "the new installer"));
  state().InjectReply("/winclient/uploader/lastest/config.txt", "<html>moved</html>");
  const CaughtMessage& m = Check(false);
  ASSERT_TRUE(m.update);
  EXPECT_FALSE(m.update->failed);
  EXPECT_TRUE(m.update->version.empty());
  EXPECT_TRUE(InstallerGone());
}

TEST_F(UpdateCheckTest, FailedDownloadAnswersAgainAndLeavesNoFile) {
  site_->Route("GET", "/winclient/uploader/lastest/setup.bin",
               [](const FakeRequest&, httplib::Response& res) {
                 res.status = 404;
                 res.set_content("no such file", "text/plain");
               });
  Check(false);
  // The first message is the immediate answer; the second comes when the download fails, with
  // list_read still false.
  ASSERT_TRUE(catcher_->WaitForCount(2));
  EXPECT_FALSE(catcher_->last().update->list_read);
  EXPECT_TRUE(LeftoversInDataFolder().isEmpty());
}

// The signature is fetched before the installer, so without a signature the installer is never
// requested and nothing is left on disk.
TEST_F(UpdateCheckTest, NoSignatureNoInstaller) {
  FakeArchiveState::UpdateSettings update = state().Update();
  update.signature_served = false;
  state().SetUpdate(update);
  Check(false);
  ASSERT_TRUE(catcher_->WaitForCount(2));
  EXPECT_FALSE(catcher_->last().update->list_read);
  EXPECT_TRUE(LeftoversInDataFolder().isEmpty());
  EXPECT_TRUE(site_->RequestsTo("/winclient/uploader/lastest/setup.bin").empty());
}

TEST_F(UpdateCheckTest, DeletingTheInstallerDeletesItsSignature) {
  DownloadAtStartup();
  ASSERT_EQ(2, LeftoversInDataFolder().size());
  FakeArchiveState::UpdateSettings update = state().Update();
  update.version = "1.2.2.4";
  state().SetUpdate(update);
  Check(false);
  EXPECT_TRUE(InstallerGone());
  // The signature goes after the installer, so the test waits until the folder is empty.
  EXPECT_TRUE(testutil::WaitUntil([&] { return LeftoversInDataFolder().isEmpty(); }));
}

// Unlike a reply that is not JSON, a transfer that fails while fetching the configuration marks
// the check as failed.
TEST_F(UpdateCheckTest, TransferFailureOfTheConfigurationIsAFailure) {
  BreakArchiveServer();
  const CaughtMessage& m = Check(false);
  ASSERT_TRUE(m.update);
  EXPECT_TRUE(m.update->failed);
}
