#include "foundation/StartupCheck.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "foundation/DataDir.h"

void StartupCheck::IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

QString StartupCheck::DataDirProblem() {
  const QString path = GetDataDir();  // made owner-only when missing
  const QString start = QStringLiteral("the data folder %1 ").arg(path);
  if (!QFileInfo(path).isDir()) return start + QStringLiteral("is not a folder and cannot be made");
  // It holds the log, the profile with the access keys and the databases:
  // no one else may look in, also when it was made by someone else's hand.
  // Only its owner can change that; another user's folder is left alone.
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (::stat(native.constData(), &info) == 0 && info.st_uid == ::geteuid() &&
      (info.st_mode & 077) != 0)
    ::chmod(native.constData(), info.st_mode & 0700);
  // Whether a file can be made there is what counts (owner, mode, a
  // read-only file system): try it.
  QByteArray probe = QFile::encodeName(path) + "/.write-check-XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    const int error = errno;
    return start + QStringLiteral("is not writable: ") + QString::fromLocal8Bit(std::strerror(error));
  }
  ::close(fd);
  ::unlink(probe.constData());
  return QString();
}
