// SIGTERM, SIGINT and SIGHUP become one Qt signal; a second one while the
// first is handled ends the process at once. The process is this test
// program run again as "TerminationSignalsChild.Run", whose handling of the
// request never finishes (a save that hangs).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/TerminationSignals.h"
#include "support/TestUtil.h"

namespace {

constexpr char kChildVariable[] = "ZESTREL_SIGNAL_CHILD";

TEST(TerminationSignalsChild, Run) {
  if (qgetenv(kChildVariable).isEmpty()) GTEST_SKIP() << "runs only as the child process";
  TerminationSignals termination;
  ASSERT_TRUE(termination.IsActive());
  QObject::connect(&termination, &TerminationSignals::sigTerminationRequested, [](int number) {
    std::printf("request %d\n", number);
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  std::printf("ready\n");
  std::fflush(stdout);
  QEventLoop loop;
  loop.exec();
}

struct SignalCase {
  int first;
  int second;
  const char* name;
};

class TerminationSignalsTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  ~TerminationSignalsTest() override {
    if (child_.state() != QProcess::NotRunning) {
      child_.kill();
      child_.waitForFinished(5000);
    }
  }
  bool WaitForOutput(const QByteArray& text) {
    return testutil::WaitUntil([&] {
      output_ += child_.readAllStandardOutput();
      return output_.contains(text);
    });
  }
  QProcess child_;
  QByteArray output_;
};

TEST_P(TerminationSignalsTest, FirstIsReportedSecondEndsAtOnce) {
  const SignalCase& c = GetParam();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildVariable, "1");
  child_.setProcessEnvironment(env);
  child_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TerminationSignalsChild.Run"});
  ASSERT_TRUE(WaitForOutput("ready\n"));
  ::kill(static_cast<pid_t>(child_.processId()), c.first);
  ASSERT_TRUE(WaitForOutput("request " + QByteArray::number(c.first) + "\n"));
  EXPECT_EQ(child_.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(child_.processId()), c.second);
  ASSERT_TRUE(testutil::WaitUntil([&] { return child_.state() == QProcess::NotRunning; }));
  EXPECT_EQ(child_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child_.exitCode(), 128 + c.second);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest,
                         ::testing::Values(SignalCase{SIGTERM, SIGTERM, "TermThenTerm"},
                                           SignalCase{SIGINT, SIGINT, "IntThenInt"},
                                           SignalCase{SIGHUP, SIGTERM, "HupThenTerm"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
