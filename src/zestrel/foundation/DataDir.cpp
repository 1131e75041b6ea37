#include "foundation/DataDir.h"

#include <QDir>
#include <QFile>

#include <mutex>

namespace {
std::mutex g_mutex;
QString* g_local_app_data = nullptr;

QString ComputeLocalAppDataDir() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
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
  if (!g_local_app_data) g_local_app_data = new QString(ComputeLocalAppDataDir());
  return *g_local_app_data;
}

QString GetDataDir() {
  QString path = GetLocalAppDataDir() + QStringLiteral("/Quorugc");
  QDir dir(path);
  if (!dir.exists()) {
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  return path;
}

void ResetDataDirForTesting() {
  std::lock_guard<std::mutex> guard(g_mutex);
  delete g_local_app_data;
  g_local_app_data = nullptr;
}
