// The standalone stand-in site as `make run` starts it: it writes the
// client's settings file, and a client reading that file logs in with the
// demo account.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>

#include "fakesite/FakeAccountRoutes.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "server/endpoints/LoginTask.h"
#include "server/transport/QuorApi.h"
#include "server/transport/ServerSettings.h"
#include "server/ServerTestUtil.h"
#include "server/tasks/TaskMessages.h"
#include "support/TestUtil.h"

namespace {

// The settings are reset so FilePath and Current refer to the file inside this test's scoped data
// home, which the child program is told to write.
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
  // The file exists only once the program has chosen its ports and written it, so a nonzero size
  // is the signal that the site is ready.
  ASSERT_TRUE(testutil::WaitUntil([&] { return QFile(settings_path).size() > 0; },
                                  std::chrono::seconds(10)));

  const ServerSettings settings = ServerSettings::Current();
  EXPECT_EQ(settings.hosts[static_cast<int>(ServerKind::kAccount)].rfind("127.0.0.1:", 0), 0u);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(settings.ca_bundle)));
  EXPECT_EQ(settings.app_secret.size(), 32u);
  EXPECT_FALSE(settings.publisher_key.empty());

  servertest::Recorder window;
  // Starting at 1 means a login message that never arrives cannot pass as success code 0.
  int code = 1;
  int mid = 0;
  // The ASSERT inside the lambda only returns from the lambda; the later EXPECTs still run.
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

  // Tasks must end before the site process is stopped and the profile it made is destroyed.
  EXPECT_TRUE(testutil::WaitUntil([] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); }));
  site.terminate();
  EXPECT_TRUE(site.waitForFinished(60000));
  // The profile was made inside the scoped data home, so it goes before that folder does.
  Singleton<Profile>::Destroy();
  ServerSettings::Reset();
}

// The [servers] group of a settings file (where every server is).
QString ServersOf(const QString& path) {
  // An unreadable file gives an empty string, which then differs from any real servers text.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QString text = QString::fromUtf8(file.readAll());
  // If "[app]" is missing, indexOf gives -1 and left(-1) returns the whole text.
  return text.left(text.indexOf("[app]"));
}

TEST(FakeSiteProgramTest, KeepsItsStateAcrossStartsAndSaysWhenItWasDamaged) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/site";
  const QString settings = dir.path() + "/zestrel.ini";
  ASSERT_TRUE(QDir().mkpath(folder));
  // A cut-off state file, so the first start must report damage and start empty.
  ASSERT_TRUE(testutil::WriteFileBytes(folder + "/state.json", "{\"format\":1,\"ports\":"));

  auto start = [&](QProcess& site) {
    // The old settings file is removed so the size wait sees only what this start writes.
    QFile::remove(settings);
    site.setProgram(testutil::BuildDir() + "/fakesite");
    site.setArguments({"--settings", settings, "--state", folder, "--upload-rate-mib", "8"});
    site.start();
    ASSERT_TRUE(site.waitForStarted(5000));
    ASSERT_TRUE(testutil::WaitUntil([&] { return QFile(settings).size() > 0; },
                                    std::chrono::seconds(10)));
  };
  QProcess first;
  start(first);
  // The settings hold the app secret.
  EXPECT_EQ(QFileInfo(settings).permissions() & 0x0777,
            QFileDevice::ReadUser | QFileDevice::WriteUser);
  // The permission mask keeps only owner, group and other bits, so the expectation above allows
  // owner read and write only.
  const QString servers = ServersOf(settings);
  EXPECT_TRUE(servers.contains("archive=127.0.0.1:")) << servers.toStdString();
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(60000));
  EXPECT_EQ(QProcess::NormalExit, first.exitStatus());
  const QString complaint = QString::fromUtf8(first.readAllStandardError());
  EXPECT_TRUE(complaint.contains("is damaged") && complaint.contains("starting empty"))
      << complaint.toStdString();
  // The damaged file is set aside, not overwritten, so its bytes stay for inspection.
  EXPECT_TRUE(QFile::exists(folder + "/state.json.damaged"));

  QProcess second;
  start(second);
  // The second start reads the state the first one saved on exit and reuses its ports, so the
  // [servers] group is unchanged.
  EXPECT_EQ(servers, ServersOf(settings));
  second.terminate();
  ASSERT_TRUE(second.waitForFinished(60000));
  // No complaint this time, since the state saved by the first run reads back cleanly.
  EXPECT_EQ(QString(), QString::fromUtf8(second.readAllStandardError()));
}

}  // namespace
