// The standalone stand-in site as `make run` starts it: it writes the
// client's settings file, and a client reading that file logs in with the
// demo account.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "fakesite/FakeAccountRoutes.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "server/LoginTask.h"
#include "server/QuorApi.h"
#include "server/ServerSettings.h"
#include "server/ServerTestUtil.h"
#include "server/TaskMessages.h"
#include "support/TestUtil.h"

namespace {

TEST(FakeSiteProgramTest, WritesTheSettingsFileAndServesTheDemoLogin) {
  QuorApi::GlobalInit();
  testutil::ScopedDataHome home;
  ServerSettings::Reset();
  const QString settings_path = ServerSettings::FilePath();

  QProcess site;
  site.setProgram(testutil::BuildDir() + "/fakesite");
  site.setArguments({"--settings", settings_path});
  site.start();
  ASSERT_TRUE(site.waitForStarted(5000));
  ASSERT_TRUE(testutil::WaitUntil([&] { return QFile(settings_path).size() > 0; },
                                  std::chrono::seconds(10)));

  const ServerSettings settings = ServerSettings::Current();
  EXPECT_EQ(settings.hosts[static_cast<int>(ServerKind::kAccount)].rfind("127.0.0.1:", 0), 0u);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(settings.ca_bundle)));
  EXPECT_EQ(settings.app_secret.size(), 32u);
  EXPECT_FALSE(settings.publisher_key.empty());

  servertest::Recorder window;
  int code = 1;
  int mid = 0;
  window.on_message = [&](const servertest::Received& r) {
    ASSERT_EQ(r.message, WM_TASK_LOGIN);
    code = reinterpret_cast<const TaskResult*>(r.wparam)->code;
    mid = reinterpret_cast<const TaskResult*>(r.wparam)->mid;
  };
  StartTask<LoginTask>(window.MessageHandle(), std::string(FakeAccounts::kDemoName),
                       std::string(FakeAccounts::kDemoPassword));
  EXPECT_TRUE(testutil::WaitUntil([&] { return !window.received.empty(); }));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(mid, FakeAccounts::kDemoMid);

  EXPECT_TRUE(testutil::WaitUntil([] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); }));
  site.terminate();
  EXPECT_TRUE(site.waitForFinished(60000));
  Singleton<Profile>::Destroy();
  ServerSettings::Reset();
}

}  // namespace
