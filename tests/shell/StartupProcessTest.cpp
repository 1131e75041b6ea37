// Starts the real client program and checks what a user of the machine sees:
// the log, the single instance and the crash dump.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TestUtil.h"

namespace {

const std::string kStartLine = std::string("程序启动") + std::string(71, '-');

class StartupProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = testutil::BuildDir() + "/zestrel";
    ASSERT_TRUE(QFileInfo(program_).isExecutable()) << program_.toStdString();
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("XDG_DATA_HOME", home_.path());
    env_.insert("QT_QPA_PLATFORM", "offscreen");
    env_.insert("ZESTREL_CRASH_HELPER", "/bin/true");  // no dialog in tests
    data_ = home_.path() + "/Quorugc";
  }

  void TearDown() override {
    for (QProcess* p : started_) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
      delete p;
    }
  }

  QProcess* Start() {
    auto* p = new QProcess;
    p->setProcessEnvironment(env_);
    p->start(program_, QStringList());
    started_.push_back(p);
    return p;
  }

  // True when some process holds the single-instance lock. Read from
  // /proc/locks: taking the lock to probe it could make a starting client
  // believe it is a later instance.
  bool LockHeld() const {
    struct stat st;
    QByteArray path = (data_ + "/.instance.lock").toLocal8Bit();
    if (::stat(path.constData(), &st) != 0) return false;
    const QByteArray inode = ":" + QByteArray::number(static_cast<qulonglong>(st.st_ino)) + " ";
    for (const QByteArray& line : testutil::ReadFile("/proc/locks").split('\n')) {
      if (line.contains("FLOCK") && line.contains(inode)) return true;
    }
    return false;
  }

  int CountStartLines() const {
    std::string text = testutil::Unscramble(testutil::ReadFile(data_ + "/release.log"));
    int count = 0;
    for (size_t at = text.find(kStartLine); at != std::string::npos; at = text.find(kStartLine, at + 1)) ++count;
    return count;
  }

  QTemporaryDir home_;
  QString data_;
  QString program_;
  QProcessEnvironment env_;
  std::vector<QProcess*> started_;
};

TEST_F(StartupProcessTest, SecondStartDefersToTheFirstAndAKilledFirstLeavesNoTrace) {
  QProcess* first = Start();
  ASSERT_TRUE(first->waitForStarted(10000));
  ASSERT_TRUE(testutil::WaitUntil([&] { return LockHeld(); }));
  EXPECT_EQ(CountStartLines(), 1);
  std::string text = testutil::Unscramble(testutil::ReadFile(data_ + "/release.log"));
  EXPECT_EQ(text.find("[") , 0u);
  EXPECT_NE(text.find(":INFO:main.cpp("), std::string::npos);
  EXPECT_LT(text.find(kStartLine), text.find("Init dump success!"));

  QProcess* second = Start();
  ASSERT_TRUE(second->waitForFinished(20000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_EQ(CountStartLines(), 2);

  ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
  ASSERT_TRUE(first->waitForFinished(10000));
  EXPECT_FALSE(LockHeld());

  // After a kill -9 the next start is a first instance again.
  QProcess* third = Start();
  ASSERT_TRUE(third->waitForStarted(10000));
  ASSERT_TRUE(testutil::WaitUntil([&] { return LockHeld(); }));
  EXPECT_FALSE(third->waitForFinished(300));
  EXPECT_EQ(third->state(), QProcess::Running);
}

TEST_F(StartupProcessTest, ADataFolderThatCannotBeUsedEndsTheStartWithTheReason) {
  // A file where the folder should be: no user, root included, can write
  // there (a folder left to another user is checked in-process).
  ASSERT_TRUE(testutil::WriteFileBytes(data_, "not a folder"));
  QProcess* client = Start();
  ASSERT_TRUE(client->waitForFinished(60000));
  EXPECT_EQ(client->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(client->exitCode(), 1);
  const QString error = QString::fromLocal8Bit(client->readAllStandardError());
  EXPECT_TRUE(error.contains("zestrel cannot start: the data folder " + data_)) << error.toStdString();
  EXPECT_EQ(QByteArray("not a folder"), testutil::ReadFile(data_));
}

TEST_F(StartupProcessTest, SegmentationFaultLeavesANamedDumpFile) {
  QProcess* client = Start();
  ASSERT_TRUE(client->waitForStarted(10000));
  ASSERT_TRUE(testutil::WaitUntil([&] { return LockHeld(); }));
  ::kill(static_cast<pid_t>(client->processId()), SIGSEGV);
  ASSERT_TRUE(client->waitForFinished(10000));
  EXPECT_EQ(client->exitStatus(), QProcess::CrashExit);

  QStringList dumps = QDir(data_).entryList({"1.2.2.4_*.dmp"}, QDir::Files);
  ASSERT_EQ(dumps.size(), 1);
  // "1.2.2.4_" + yyyymmdd + three two-character clock fields + ".dmp"
  QRegularExpression name("^1\\.2\\.2\\.4_\\d{8}[ \\d]\\d[ \\d]\\d[ \\d]\\d\\.dmp$");
  EXPECT_TRUE(name.match(dumps.first()).hasMatch()) << dumps.first().toStdString();
  std::string dump = testutil::ReadFile(data_ + "/" + dumps.first()).toStdString();
  EXPECT_NE(dump.find("SIGSEGV"), std::string::npos);
}

}  // namespace
