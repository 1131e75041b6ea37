/*
 * Tests two parts of StartupCheck. The first ignores the file-size-limit signal, so a write beyond
 * RLIMIT_FSIZE fails with EFBIG instead of ending the process. The second is DataDirProblem. It
 * returns an empty string for a usable data folder. It returns a message naming the folder when
 * that folder is a file or cannot be written. It also reduces the folder's rights to the owner's
 * alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/StartupCheck.h"
#include "support/TestUtil.h"

namespace {

TEST(StartupCheckTest, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess) {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.path() + "/big");
  // The limit and the ignored signal apply only in a forked child, so the test runner keeps its
  // own limits and signal handling.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Only async-signal-safe calls in the child of a threaded process.
    StartupCheck::IgnoreFileSizeLimitSignal();
    // A soft and hard file-size limit of 4096 bytes, for the child only.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
    // Static, so the 8 KiB buffer is zero-filled without a call and stays off the child's stack.
    static char bytes[8192];
    const ssize_t first = ::write(fd, bytes, sizeof bytes);  // stops at the limit
    // The file is already at the limit, so this write must return -1 with errno EFBIG. Exit code 2
    // marks any other outcome.
    const ssize_t second = ::write(fd, bytes, sizeof bytes);
    ::_exit(first == 4096 && second == -1 && errno == EFBIG ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  // A child killed by SIGXFSZ fails here, and the message reports the signal number.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST(StartupCheckTest, TheDataFolderMustBeAFolderThatCanBeWritten) {
  testutil::ScopedDataHome home;
  EXPECT_EQ(QString(), StartupCheck::DataDirProblem());
  ASSERT_TRUE(QDir(home.DataDir()).removeRecursively());
  // A regular file put in the folder's place gives the "is not a folder" case.
  ASSERT_TRUE(testutil::WriteFileBytes(home.DataDir(), "a file in the folder's place"));
  const QString problem = StartupCheck::DataDirProblem();
  EXPECT_TRUE(problem.contains(home.DataDir())) << problem.toStdString();
  EXPECT_TRUE(problem.contains("is not a folder")) << problem.toStdString();

  ASSERT_TRUE(QFile::remove(home.DataDir()));
  ASSERT_TRUE(QDir().mkpath(home.DataDir()));
  ASSERT_TRUE(QFile::setPermissions(home.DataDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  {
    // The unwritable check runs inside this scope. Afterwards the rights are restored, so the
    // folder can be removed.
    testutil::ScopedObeyFileRights obey;
    const QString unwritable = StartupCheck::DataDirProblem();
    EXPECT_TRUE(unwritable.contains("is not writable")) << unwritable.toStdString();
  }
  QFile::setPermissions(home.DataDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
  // The write check must leave no hidden or plain file behind in the folder.
  EXPECT_TRUE(QDir(home.DataDir()).entryList(QDir::Hidden | QDir::Files).isEmpty());
}

TEST(StartupCheckTest, MakesTheUsersOwnDataFolderOwnerOnly) {
  struct Case {
    QFileDevice::Permissions before;
    QFileDevice::Permissions after;
  };
  const QFileDevice::Permissions owner =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  const QFileDevice::Permissions user =
      QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
  // Group and other bits are removed, whether readable or writable. A folder that is already
  // owner-only keeps its rights.
  const Case cases[] = {
      {owner | user | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
           QFileDevice::ExeOther,
       owner | user},
      {owner | user | QFileDevice::WriteOther | QFileDevice::ExeOther, owner | user},
      {owner | user, owner | user},
  };
  for (const Case& c : cases) {
    testutil::ScopedDataHome home;
    ASSERT_TRUE(QDir().mkpath(home.DataDir()));
    ASSERT_TRUE(QFile::setPermissions(home.DataDir(), c.before));
    EXPECT_EQ(QString(), StartupCheck::DataDirProblem());
    EXPECT_EQ(c.after, QFileInfo(home.DataDir()).permissions()) << int(c.before);
  }
}

}  // namespace
