// SIGTERM, SIGINT and SIGHUP become one Qt signal; a second one while the
// first is handled ends the process at once; one the program was started
// with ignored stays ignored. The process is this test program run again as
// "TerminationSignalsChild.Run", whose handling of the request never
// finishes (a save that hangs).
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

// This variable is set only in the child's environment, and its presence is what makes
// TerminationSignalsChild.Run do anything.
constexpr char kChildVariable[] = "ZESTREL_SIGNAL_CHILD";

// The child prints "ready" once the handler is connected, and on the first request prints its
// number and then sleeps forever inside the handler, so a second signal arrives while the first is
// still being handled.
TEST(TerminationSignalsChild, Run) {
  if (qgetenv(kChildVariable).isEmpty()) GTEST_SKIP() << "runs only as the child process";
  TerminationSignals termination;
  ASSERT_TRUE(termination.IsActive());
  QObject::connect(&termination, &TerminationSignals::sigTerminationRequested, [](int number) {
    std::printf("request %d\n", number);
    // Output goes to a pipe that the parent reads, so it is flushed at once or the parent might
    // never see it.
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
  // This kills a child that is still running, so a failed assertion leaves no process behind.
  ~TerminationSignalsTest() override {
    if (child_.state() != QProcess::NotRunning) {
      child_.kill();
      child_.waitForFinished(5000);
    }
  }
  bool WaitForOutput(const QByteArray& text) {
    return testutil::WaitUntil([&] {
      // Output builds up across polls, so text split over two reads is still found.
      output_ += child_.readAllStandardOutput();
      return output_.contains(text);
    });
  }
  // The child, started through nohup (SIGHUP ignored) when asked.
  void StartChild(bool hangup_ignored) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, "1");
    child_.setProcessEnvironment(env);
    const QString self = QCoreApplication::applicationFilePath();
    const QString filter = QStringLiteral("--gtest_filter=TerminationSignalsChild.Run");
    if (hangup_ignored) {
      child_.start(QStringLiteral("nohup"), {self, filter});
    } else {
      child_.start(self, {filter});
    }
  }
  QProcess child_;
  QByteArray output_;
};

// Under nohup a closed terminal must not end the program: the hang-up
// signal is dropped, the others are still handled.
TEST_F(TerminationSignalsTest, AHangUpIgnoredAtTheStartStaysIgnored) {
  StartChild(true);
  ASSERT_TRUE(WaitForOutput("ready\n"));
  ::kill(static_cast<pid_t>(child_.processId()), SIGHUP);
  ::kill(static_cast<pid_t>(child_.processId()), SIGTERM);
  const QByteArray terminate = "request " + QByteArray::number(SIGTERM) + "\n";
  ASSERT_TRUE(testutil::WaitUntil([&] {
    output_ += child_.readAllStandardOutput();
    // Polling also stops if the child died, so the expectations below report that exit instead of
    // a timeout.
    return output_.contains(terminate) || child_.state() == QProcess::NotRunning;
  }));
  EXPECT_TRUE(output_.contains(terminate)) << output_.toStdString();
  EXPECT_FALSE(output_.contains("request " + QByteArray::number(SIGHUP) + "\n"));
  // The SIGHUP sent first was neither reported nor allowed to end the child.
  EXPECT_EQ(child_.state(), QProcess::Running);
}

// The disposition of one of the three signals.
sighandler_t Disposition(int number) {
  struct sigaction action {};
  // A null new action makes sigaction only read the current disposition.
  sigaction(number, nullptr, &action);
  return action.sa_handler;
}

TEST(TerminationSignalsDisposition, AnIgnoredSignalIsLeftIgnoredAndTheOthersRestored) {
  for (int ignored : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(ignored);
    // This mimics a process started with this signal ignored; the old disposition is kept so it
    // can be put back at the end.
    const sighandler_t before = std::signal(ignored, SIG_IGN);
    {
      TerminationSignals termination;
      ASSERT_TRUE(termination.IsActive());
      for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        if (number == ignored) {
          EXPECT_EQ(Disposition(number), SIG_IGN) << number;
        } else {
          EXPECT_NE(Disposition(number), SIG_IGN) << number;
          // The other two signals get a handler installed, so they are neither ignored nor
          // default.
          EXPECT_NE(Disposition(number), SIG_DFL) << number;
        }
      }
    }
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
      // After destruction the handled signals are back to the default and the ignored one is still
      // ignored.
      EXPECT_EQ(Disposition(number), number == ignored ? SIG_IGN : SIG_DFL) << number;
    }
    std::signal(ignored, before);
  }
}

TEST_P(TerminationSignalsTest, FirstIsReportedSecondEndsAtOnce) {
  const SignalCase& c = GetParam();
  StartChild(false);
  ASSERT_TRUE(WaitForOutput("ready\n"));
  ::kill(static_cast<pid_t>(child_.processId()), c.first);
  ASSERT_TRUE(WaitForOutput("request " + QByteArray::number(c.first) + "\n"));
  // The first signal only reaches the hanging handler, so the child must still be alive.
  EXPECT_EQ(child_.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(child_.processId()), c.second);
  ASSERT_TRUE(testutil::WaitUntil([&] { return child_.state() == QProcess::NotRunning; }));
  EXPECT_EQ(child_.exitStatus(), QProcess::NormalExit);
  // The child exits normally with 128 plus the second signal's number rather than dying by the
  // signal: TermThenTerm expects 128 + 15 = 143.
  EXPECT_EQ(child_.exitCode(), 128 + c.second);
}

// HupThenTerm shows that a first SIGHUP counts like the others, and that the second signal need
// not match the first.
INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest,
                         ::testing::Values(SignalCase{SIGTERM, SIGTERM, "TermThenTerm"},
                                           SignalCase{SIGINT, SIGINT, "IntThenInt"},
                                           SignalCase{SIGHUP, SIGTERM, "HupThenTerm"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
