/*
 * Checks the logger: the line prefix, that the log file holds scrambled bytes which
 * testutil::Unscramble turns back into CRLF-ended lines, severity filtering from the command line,
 * what reaches standard error, and lines staying whole across threads, processes and destination
 * changes. The fixture holds a ScopedLogFile that each test logs to and reads back. Its teardown
 * resets the minimum level and the command line, so one test's settings do not reach the next.
 * Lines splits unscrambled text into lines, and CaptureStandardError points descriptor 2 at a file
 * around a body, so tests can count what each destination received.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/CommandLine.h"
#include "platform/Logging.h"
#include "support/TestUtil.h"

namespace {

// Counts how often it is formatted into a log line.
struct Counted {
  // Points at the caller's counter, which operator<< bumps each time the statement actually
  // formats this value.
  int* count;
};
std::ostream& operator<<(std::ostream& out, const Counted& c) {
  ++*c.count;
  return out << "counted";
}

// Splits on CRLF only, so a bare "\n" stays within a line and text after the last CRLF is dropped:
// "a\r\nb\nc\r\nd" gives {"a", "b\nc"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class LoggingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    logging::SetMinLogLevel(0);
    CommandLine::Reset();
  }
  testutil::ScopedLogFile log_;
};

TEST(LogPrefix, FormatsTimeSeverityAndBareFileName) {
  struct Case {
    int severity;
    const char* file;
    const char* expected;
  } cases[] = {
      {logging::LOG_WARNING, "src/zestrel/server/GetMissionListTask.cpp",
       "[1213/214809:WARNING:GetMissionListTask.cpp(28)] "},
      {logging::LOG_INFO, "C:\\work\\main.cpp", "[1213/214809:INFO:main.cpp(28)] "},
      {logging::LOG_ERROR, "DBHelper.cpp", "[1213/214809:ERROR:DBHelper.cpp(28)] "},
      {logging::LOG_FATAL, "a/b", "[1213/214809:FATAL:b(28)] "},
      {7, "x.cpp", "[1213/214809:UNKNOWN:x.cpp(28)] "},
      {-2, "x.cpp", "[1213/214809:VERBOSE2:x.cpp(28)] "},
  };
  for (const Case& c : cases) {
    // The five numbers print as two-digit fields, so 12, 13, 21, 48, 9 give "1213/214809"; the
    // file keeps what follows the last '/' or '\', severity 7 gives UNKNOWN and -2 gives VERBOSE2.
    EXPECT_EQ(logging::FormatPrefix(12, 13, 21, 48, 9, c.severity, c.file, 28), c.expected);
  }
  EXPECT_EQ(logging::FormatPrefix(1, 2, 3, 4, 5, 0, "m.cpp", 1), "[0102/030405:INFO:m.cpp(1)] ");
}

TEST_F(LoggingTest, FileHoldsOnlyScrambledBytesThatUnscrambleToLines) {
  LOG(INFO) << "plain words";
  LOG(WARNING) << "";
  QByteArray raw = testutil::ReadFile(log_.Path());
  // Neither the message nor the severity name may appear in the raw bytes; only once unscrambled
  // are there two lines.
  EXPECT_EQ(raw.indexOf("plain words"), -1);
  EXPECT_EQ(raw.indexOf("INFO"), -1);
  std::vector<std::string> lines = Lines(testutil::Unscramble(raw));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(":INFO:LoggingTest.cpp("), std::string::npos);
  // The last 14 characters show the message directly after the prefix's closing "] ".
  EXPECT_EQ(lines[0].substr(lines[0].size() - 14), ")] plain words");
  // An empty message is the prefix and nothing else.
  EXPECT_EQ(lines[1].back(), ' ');
  EXPECT_EQ(lines[1].substr(lines[1].size() - 3), ")] ");
}

TEST_F(LoggingTest, MessageWithLineBreaksIsOneLine) {
  LOG(INFO) << "first\nsecond\r\nthird";
  std::string text = log_.Text();
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // The embedded breaks are written as given, under one prefix, and the line ends with the single
  // CRLF the logger adds.
  EXPECT_NE(text.find("] first\nsecond\r\nthird\r\n"), std::string::npos);
  EXPECT_EQ(text.find('['), text.rfind('['));  // one prefix only
}

TEST_F(LoggingTest, WideAndQtTextsAreWrittenAsUtf8) {
  LOG(INFO) << std::wstring(L"宽") << QString::fromUtf8("文字") << L"!";
  EXPECT_TRUE(log_.Contains("宽文字!"));
}

// --v=-1 hides INFO but keeps WARNING and --v=-2 hides both, while --v=1, a non-number, a bare --v
// and --vmodule leave both written.
TEST_F(LoggingTest, VerbositySwitchSetsTheMinimumSeverity) {
  struct Case {
    const char* arg;
    bool info_written;
    bool warning_written;
  } cases[] = {
      {"--v=-1", false, true}, {"--v=-2", false, false}, {"--v=1", true, true},
      {"--v=abc", true, true}, {"--v", true, true},      {"--vmodule=x=2", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    testutil::ScopedLogFile log;
    // Back to level 0 first, so a case that sets no level does not inherit the previous case's.
    logging::SetMinLogLevel(0);
    const char* argv[] = {"zestrel", c.arg};
    // The switch is parsed before InitLogging, which then applies it.
    CommandLine::Init(2, argv);
    logging::LoggingSettings settings;
    settings.log_file = log.Path().toStdString();
    logging::InitLogging(settings);
    LOG(INFO) << "info-line";
    LOG(WARNING) << "warning-line";
    EXPECT_EQ(log.Contains("info-line"), c.info_written);
    EXPECT_EQ(log.Contains("warning-line"), c.warning_written);
  }
}

TEST_F(LoggingTest, SuppressedStatementFormatsNothing) {
  int count = 0;
  // At level 1, INFO is dropped before its operands are formatted, so the count stays 0, while
  // WARNING passes and formats once.
  logging::SetMinLogLevel(1);
  LOG(INFO) << Counted{&count};
  EXPECT_EQ(count, 0);
  LOG(WARNING) << Counted{&count};
  EXPECT_EQ(count, 1);
}

// Runs `body` with the process's standard error sent to a file and returns
// what reached it.
QByteArray CaptureStandardError(const std::function<void()>& body) {
  QTemporaryDir dir;
  const QString err_path = dir.path() + "/stderr";
  // Flushed first so output buffered earlier stays out of the file; dup keeps the real descriptor
  // to put back afterwards.
  fflush(stderr);
  int saved = dup(STDERR_FILENO);
  FILE* capture = fopen(err_path.toLocal8Bit().constData(), "w");
  dup2(fileno(capture), STDERR_FILENO);
  body();
  // Flushed again before restoring, so everything the body wrote is in the file before it is read.
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  fclose(capture);
  return testutil::ReadFile(err_path);
}

TEST_F(LoggingTest, StandardErrorGetsLinesOnlyForTheDebugDestination) {
  // The file destination (what the client uses) leaves the terminal alone,
  // ERROR lines included; the file still gets every line, scrambled.
  struct Case {
    int dest;
    bool on_stderr;
  } cases[] = {
      {logging::LOG_TO_FILE, false},
      {logging::LOG_TO_FILE | logging::LOG_TO_SYSTEM_DEBUG_LOG, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dest);
    testutil::ScopedLogFile log;
    logging::LoggingSettings settings;
    settings.logging_dest = c.dest;
    settings.log_file = log.Path().toStdString();
    logging::InitLogging(settings);
    const QByteArray err = CaptureStandardError([] {
      LOG(INFO) << "info-line";
      LOG(WARNING) << "warning-line";
      LOG(ERROR) << "error-line";
    });
    if (c.on_stderr) {
      // The standard error copy is scrambled as well, and it gets INFO lines as well as ERROR
      // ones.
      const std::string plain = testutil::Unscramble(err);
      EXPECT_NE(plain.find("error-line\r\n"), std::string::npos);
      EXPECT_NE(plain.find("info-line\r\n"), std::string::npos);
    } else {
      EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    }
    const QByteArray raw = testutil::ReadFile(log.Path());
    // The file stays scrambled whatever the destination; Contains still finds the text.
    EXPECT_EQ(raw.indexOf("error-line"), -1);  // scrambled on disk
    EXPECT_TRUE(log.Contains("error-line"));
    EXPECT_TRUE(log.Contains("warning-line"));
  }
}

// Lines logged on another thread while the destination changes under it,
// between two files and standard error (a test's set-up after a leftover
// thread's work, say): each line reaches the destinations of one set-up,
// whole and once.
TEST_F(LoggingTest, LinesLoggedWhileTheDestinationChangesLandWholeAndOnce) {
  // 3000 lines of about 110 characters give the writer time to span many destination switches.
  constexpr int kLines = 3000;
  const std::string filler(100, 'x');
  testutil::ScopedLogFile second;
  logging::LoggingSettings first_file, second_file, standard_error;
  first_file.log_file = log_.Path().toStdString();
  second_file.log_file = second.Path().toStdString();
  standard_error.logging_dest = logging::LOG_TO_SYSTEM_DEBUG_LOG;
  const logging::LoggingSettings* rotation[] = {&first_file, &standard_error, &second_file};
  const QByteArray err = CaptureStandardError([&] {
    std::atomic<bool> done{false};
    std::thread writer([&] {
      for (int i = 0; i < kLines; ++i) LOG(INFO) << "line " << i << ' ' << filler;
      done = true;
    });
    // Cycles the three set-ups as fast as it can until the writer finishes, so lines are logged
    // mid-switch.
    for (unsigned round = 0; !done; ++round) logging::InitLogging(*rotation[round % 3]);
    writer.join();
  });
  // Leaves logging on the fixture's file, a known destination for whatever logs next.
  logging::InitLogging(first_file);

  std::map<int, int> seen;  // line number -> times found
  const std::string texts[] = {log_.Text(), second.Text(), testutil::Unscramble(err)};
  for (const std::string& text : texts) {
    for (const std::string& line : Lines(text)) {
      const size_t at = line.find("] line ");
      ASSERT_NE(at, std::string::npos) << line;
      ASSERT_EQ(line.front(), '[') << line;
      // Each line must start with '[' and end in a space plus the whole filler, so none was cut or
      // merged; at + 7 skips "] line " to the number.
      ASSERT_EQ(line.substr(line.size() - filler.size() - 1), ' ' + filler) << line;
      ++seen[std::stoi(line.substr(at + 7))];
    }
  }
  // 3000 distinct numbers each seen once: nothing lost in a switch and nothing written to two
  // destinations.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kLines));
  for (const auto& number_and_count : seen) {
    EXPECT_EQ(number_and_count.second, 1) << "line " << number_and_count.first;
  }
}

TEST_F(LoggingTest, StatementKeepsErrno) {
  // Code that logs between a failing call and reading errno must still see that call's error.
  errno = ENOENT;
  LOG(INFO) << "x";
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(LoggingTest, TwoProcessesAppendingKeepWholeLines) {
  constexpr int kLines = 400;
  const std::string filler(300, 'x');
  // The child keeps the logger's open file while the parent reopens the same path, so two separate
  // openings append at once.
  pid_t child = fork();
  if (child == 0) {
    for (int i = 0; i < kLines; ++i) LOG(INFO) << "child " << i << filler;
    _exit(0);
  }
  // A second, independent opening of the same file, as another process has.
  logging::LoggingSettings settings;
  settings.log_file = log_.Path().toStdString();
  logging::InitLogging(settings);
  for (int i = 0; i < kLines; ++i) LOG(INFO) << "parent " << i << filler;
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));

  std::vector<std::string> lines = Lines(log_.Text());
  // 800 lines, each starting with '[' and ending with the filler, mean no two writes interleaved
  // inside a line.
  ASSERT_EQ(lines.size(), 2u * kLines);
  int parent = 0, from_child = 0;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.front(), '[');
    ASSERT_EQ(line.substr(line.size() - filler.size()), filler);
    if (line.find("] parent ") != std::string::npos) ++parent;
    if (line.find("] child ") != std::string::npos) ++from_child;
  }
  EXPECT_EQ(parent, kLines);
  EXPECT_EQ(from_child, kLines);
}

TEST_F(LoggingTest, DeleteModeStartsAFreshFile) {
  LOG(INFO) << "old line";
  logging::LoggingSettings settings;
  settings.log_file = log_.Path().toStdString();
  // Opening with DELETE_OLD_LOG_FILE empties the file, so the earlier line is gone.
  settings.delete_old = logging::DELETE_OLD_LOG_FILE;
  logging::InitLogging(settings);
  LOG(INFO) << "new line";
  EXPECT_FALSE(log_.Contains("old line"));
  EXPECT_TRUE(log_.Contains("new line"));
}

TEST_F(LoggingTest, ALogPathThatIsASymbolicLinkIsNotFollowed) {
  QTemporaryDir dir;
  const QString target = dir.path() + "/elsewhere";
  ASSERT_TRUE(testutil::WriteFileBytes(target, "kept\n"));
  const QString link = dir.path() + "/release.log";
  ASSERT_TRUE(QFile::link(target, link));
  // The fallback "./debug.log" lands in the folder, not in the build folder.
  char old_dir[4096];
  ASSERT_TRUE(::getcwd(old_dir, sizeof old_dir));
  ASSERT_EQ(0, ::chdir(QFile::encodeName(dir.path()).constData()));
  logging::LoggingSettings settings;
  settings.log_file = link.toStdString();
  logging::InitLogging(settings);
  LOG(INFO) << "through the link";
  settings.log_file = log_.Path().toStdString();
  // Moves logging back to the fixture's file before returning to the old folder.
  logging::InitLogging(settings);
  ASSERT_EQ(0, ::chdir(old_dir));
  // The link's target must keep its content, while the line lands in the fallback file instead.
  EXPECT_EQ(QByteArray("kept\n"), testutil::ReadFile(target));
  EXPECT_TRUE(testutil::Unscramble(testutil::ReadFile(dir.path() + "/debug.log"))
                  .find("through the link") != std::string::npos);
}

}  // namespace
