// The crash helper program sends the log of the client that crashed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeSite.h"
#include "foundation/Profile.h"
#include "server/endpoints/RenewTokenTask.h"
#include "server/transport/ServerSettings.h"
#include "support/TestUtil.h"

namespace {

TEST(CrashLogUploadTest, HelperUploadsTheLogAndFilesFeedbackWithoutAWindow) {
  testutil::ScopedDataHome home;
  FakeSite site;
  // The crashed client's profile: a signed-in account.
  const std::string key = FakeAccounts::IssueKey(site, FakeAccounts::kDemoMid);
  Profile::GetInstance()->SetCurrentUser(FakeAccounts::kDemoName, FakeAccounts::kDemoMid,
                                         GetCurrentTs() + 3600, key, true);
  // The helper is a separate process and knows the account only from disk, so the profile must be
  // written before it starts.
  Singleton<Profile>::Destroy();  // saves the file
  ASSERT_TRUE(site.WriteClientSettings(ServerSettings::FilePath().toStdString()));
  QFile log(home.DataDir() + "/release.log");
  ASSERT_TRUE(log.open(QIODevice::Append));
  log.write("crash log line\r\n");
  log.close();

  QProcess helper;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The helper then resolves the same data directory as this test, and finds the profile, the
  // server settings and release.log there.
  env.insert("XDG_DATA_HOME", home.Home());
  helper.setProcessEnvironment(env);
  helper.setProgram(testutil::BuildDir() + "/zestrel-crash");
  helper.setArguments({"--dump="});  // no dump written: no message box
  helper.start();
  // The 30 s bound only keeps a hung helper from stalling the run.
  ASSERT_TRUE(helper.waitForFinished(30000));
  EXPECT_EQ(helper.exitCode(), 0);

  // The upload must carry the crashed client's own key and the log text written above.
  FakeRequest upload = site.LastRequestTo("/x/feedback/upload");
  ASSERT_EQ(upload.method, "POST");
  EXPECT_EQ(upload.Param("access_key"), key);
  ASSERT_NE(upload.Part("file"), nullptr);
  EXPECT_NE(upload.Part("file")->content.find("crash log line"), std::string::npos);
  // Filing the feedback is a second, signed request that follows the upload.
  FakeRequest feedback = site.LastRequestTo("/x/feedback/add");
  EXPECT_EQ(feedback.method, "POST");
  EXPECT_TRUE(feedback.signature_ok);
}

}  // namespace
