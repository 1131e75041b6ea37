/*
 * Builds and tears down the shared environment of the list tests. SetUp gives each test its own
 * data home, starts a FakeSite, points the current ServerSettings at it and logs in the default
 * account. TearDown undoes these in reverse order, after every held reply is let go and the
 * request tasks have ended. AddArchive stores a record owned by the current access key, so LogInAs
 * must come first for archives meant for another account.
 */
#include "ListsTestEnv.h"

#include <chrono>
#include <ctime>

#include "foundation/Profile.h"
#include "platform/Singleton.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/Task.h"
#include "support/FakeSiteClient.h"
#include "support/HostilePictures.h"

void ListsSiteTest::SetUp() {
  home_ = std::make_unique<testutil::ScopedDataHome>();
  site_ = std::make_unique<FakeSite>();
  ServerSettings::SetCurrent(testutil::SettingsFor(*site_));
  LogInAs("tester", kMid, kAccessKey);
}

void ListsSiteTest::TearDown() {
  // Held replies are let go first, so no task stays blocked at the site and WaitForTasks can
  // finish.
  gate().OpenAll();
  EXPECT_TRUE(WaitForTasks());
  // The site goes only after its tasks are done, and the data home goes last, after the Profile
  // singleton.
  site_.reset();
  ServerSettings::Reset();
  Singleton<Profile>::Destroy();
  home_.reset();
}

void ListsSiteTest::LogInAs(const std::string& name, int mid, const std::string& access_key) {
  access_key_ = access_key;
  // The login expires one day (86400 s) from now, so it stays valid for the whole test.
  Profile::GetInstance()->SetCurrentUser(name, mid, static_cast<int>(std::time(nullptr)) + 86400,
                                         access_key, false);
}

qint64 ListsSiteTest::AddArchive(const std::string& title, int archive_state, const std::string& cover,
                              int parts) {
  FakeArchiveState::Archive archive;
  // The owner is the key of the account logged in at call time, so archives follow the latest
  // LogInAs.
  archive.owner_key = access_key_;
  archive.title = title;
  archive.state = archive_state;
  archive.cover = cover;
  archive.copyright = 1;
  archive.type_id = 24;
  archive.tags = "one,two";
  archive.description = "about " + title;
  // Parts are numbered from 1. With title "t" and parts = 2 this gives files t_file_1 and
  // t_file_2, titled part 1 and part 2, with index and cid equal to the number. parts = 0 adds
  // none.
  for (int i = 1; i <= parts; ++i) {
    FakeArchiveState::Part part;
    part.filename = title + "_file_" + std::to_string(i);
    part.eptitle = "part " + std::to_string(i);
    part.index = i;
    part.cid = i;
    archive.parts.push_back(part);
  }
  return state().AddArchive(archive);
}

bool ListsSiteTest::WaitForTasks() {
  // Each check waits zero time and returns at once; WaitUntil gives up after 20 s and returns
  // false.
  return testutil::WaitUntil(
      [] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); }, std::chrono::seconds(20));
}

QByteArray PngBytes(const QColor& color, int width, int height) {
  return testutil::PictureBytes(width, height, color, "png");
}
