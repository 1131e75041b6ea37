/*
 * Works out the application-data folder once under a mutex and caches it until the test reset
 * drops it; owner-only folders and files are made with POSIX calls so their modes are set at
 * creation.
 */
#include "foundation/DataDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace {
std::mutex g_mutex;
QString* g_local_app_data = nullptr;

QString ComputeLocalAppDataDir() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME counts as unset, so $HOME/.local/share is used instead.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) home = QDir::homePath();
    base = home + QStringLiteral("/.local/share");
  }
  return QDir(base).absolutePath();
}
}  // namespace

QString GetLocalAppDataDir() {
  std::lock_guard<std::mutex> guard(g_mutex);
  // Later changes to the environment go unseen until ResetDataDirForTesting clears the pointer.
  if (!g_local_app_data) g_local_app_data = new QString(ComputeLocalAppDataDir());
  return *g_local_app_data;
}

bool EnsurePrivateDir(const QString& path) {
  if (QFileInfo(path).isDir()) return true;
  const QString parent = QFileInfo(path).absolutePath();
  // Missing parents get mkpath's default mode; only the last folder is made 0700.
  if (parent != path && !QFileInfo(parent).isDir()) QDir().mkpath(parent);
  ::mkdir(QFile::encodeName(path).constData(), 0700);
  return QFileInfo(path).isDir();
}

QString GetDataDir() {
  QString path = GetLocalAppDataDir() + QStringLiteral("/Quorugc");
  EnsurePrivateDir(path);
  return path;
}

std::FILE* OpenPrivateFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  // open's mode applies only to a new file, so fchmod also narrows a file that already existed.
  std::FILE* file = ::fchmod(fd, 0600) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!file) ::close(fd);
  return file;
}

void ResetDataDirForTesting() {
  std::lock_guard<std::mutex> guard(g_mutex);
  delete g_local_app_data;
  g_local_app_data = nullptr;
}
