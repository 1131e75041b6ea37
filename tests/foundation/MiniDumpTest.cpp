/*
 * Checks the crash dump support: the time text used in dump names, the dump path under the data
 * folder, the dump text written for a signal, and the installed handler's start of its helper
 * process. The last test forks a child that really crashes and inspects how it died and what it
 * left behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/MiniDump.h"
#include "support/TestUtil.h"

namespace {

TEST(MiniDump, TimeTextPadsTheClockWithBlanks) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* expected;
  } cases[] = {
      {2026, 12, 13, 9, 5, 3, "20261213 9 5 3"},
      {2026, 1, 2, 23, 59, 58, "20260102235958"},
      {2027, 7, 9, 0, 0, 0, "20270709 0 0 0"},
  };
  // Date fields are zero-padded, while hour, minute and second are padded to two places with
  // blanks, so 9:05:03 becomes " 9 5 3" after "20261213".
  for (const Case& c : cases) {
    std::tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(MiniDump::GetTimeString(t), c.expected);
  }
}

TEST(MiniDump, DumpPathIsInTheDataFolder) {
  testutil::ScopedDataHome home;
  QString path = MiniDump::GetDumpPath();
  EXPECT_TRUE(path.startsWith(home.DataDir() + "/1.2.2.4_"));
  EXPECT_TRUE(path.endsWith(".dmp"));
  // The name's length is checked against a sample name because the clock differs from run to run;
  // the fixed-width padding keeps the length constant.
  EXPECT_EQ(QFileInfo(path).fileName().size(), QString("1.2.2.4_20261213 9 5 3.dmp").size());
}

TEST(MiniDump, DumpHoldsSignalAndBacktrace) {
  QTemporaryDir dir;
  QString path = dir.path() + "/1.2.2.4_x.dmp";
  ASSERT_TRUE(MiniDump::WriteDumpForTesting(SIGSEGV, path.toLocal8Bit().constData()));
  std::string text = testutil::ReadFile(path).toStdString();
  EXPECT_NE(text.find("signal: 11 SIGSEGV"), std::string::npos);
  EXPECT_NE(text.find("version: 1.2.2.4"), std::string::npos);
  EXPECT_NE(text.find("backtrace:"), std::string::npos);
  // The dump must not be readable by group or others.
  EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
  // An unwritable place gives no dump.
  EXPECT_FALSE(MiniDump::WriteDumpForTesting(SIGSEGV, "/nonexistent-folder/x.dmp"));
}

}  // namespace

namespace {

// Set in the forked child: the library's fork ran its at-fork handlers (and
// took the allocator's locks), which hangs a crash that happens inside malloc.
void ExitFromForkHandler() { _exit(42); }

TEST(MiniDump, HandlerStartsTheHelperWithoutTheLibrarysForkHandlers) {
  testutil::ScopedDataHome home;
  QDir().mkpath(home.DataDir());
  // Set before the fork so the child inherits it; /bin/true as helper exits at once. The parent
  // unsets it right after the fork so later tests do not see it.
  qputenv("ZESTREL_CRASH_HELPER", "/bin/true");
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    MiniDump::Init();
    // Registered after Init; if the crash handler's process start ran at-fork handlers, this one
    // would end the child with code 42 instead of letting it die by SIGSEGV.
    pthread_atfork(&ExitFromForkHandler, nullptr, nullptr);
    ::raise(SIGSEGV);
    // Reached only if the handler returns without ending the process; a clean exit then fails the
    // WIFSIGNALED check.
    _exit(0);
  }
  qunsetenv("ZESTREL_CRASH_HELPER");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code in the message shows 42 when fork handlers ran.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  // Exactly one dump file shows the handler wrote its dump in the child before dying.
  EXPECT_EQ(QDir(home.DataDir()).entryList({"1.2.2.4_*.dmp"}, QDir::Files).size(), 1);
}

}  // namespace
