// The real client program ended by the signals of a session's end, a
// shutdown or a closed terminal: it saves and ends with 0.
//
// Here no site answers (the built-in server names), so the client stays
// logged out and this checks the exit code and the profile; the upload
// states on SIGTERM and after kill -9 are checked against the stand-in site
// in tests/server/upload/UploadResumeProcessTest.cpp.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

#include "foundation/Profile.h"
#include "platform/Singleton.h"
#include "support/ChildProcess.h"
#include "support/TestUtil.h"

namespace {

struct SignalCase {
  int number;
  const char* name;
};

class TerminationProcessTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo(testutil::ClientProgram()).isExecutable());
    // A data folder with the profile of a logged-in user, written by the
    // profile's own code.
    Singleton<Profile>::Destroy();
    Profile::GetInstance()->SetCurrentUser("demo", 77, 2000000000, "key", true);
    Singleton<Profile>::Destroy();
  }
  void TearDown() override { testutil::EndChild(client_); }

  int StoredRunId() const { return testutil::StoredRunId(home_.DataDir()); }

  bool LockHeld() const {
    struct stat st;
    QByteArray path = (home_.DataDir() + "/.instance.lock").toLocal8Bit();
    if (::stat(path.constData(), &st) != 0) return false;
    const QByteArray inode = ":" + QByteArray::number(static_cast<qulonglong>(st.st_ino)) + " ";
    for (const QByteArray& line : testutil::ReadFile("/proc/locks").split('\n')) {
      if (line.contains("FLOCK") && line.contains(inode)) return true;
    }
    return false;
  }

  testutil::ScopedDataHome home_;
  QProcess client_;
};

TEST_P(TerminationProcessTest, SavesTheProfileAndEndsWithZero) {
  const int run_before = StoredRunId();
  ASSERT_GT(run_before, 0);
  testutil::StartClient(client_);
  ASSERT_TRUE(client_.waitForStarted(10000));
  // The handlers are in place before the instance lock is taken.
  ASSERT_TRUE(testutil::WaitUntil([&] { return LockHeld(); }));
  ::kill(static_cast<pid_t>(client_.processId()), GetParam().number);
  ASSERT_TRUE(testutil::WaitEnded(client_, std::chrono::seconds(30)));
  EXPECT_EQ(client_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(client_.exitCode(), 0);
  EXPECT_EQ(StoredRunId(), run_before + 1);
  EXPECT_FALSE(LockHeld());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationProcessTest,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"},
                                           SignalCase{SIGINT, "SIGINT"},
                                           SignalCase{SIGHUP, "SIGHUP"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
