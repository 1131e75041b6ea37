/*
 * Finds a member's cover folder and decides whether a path lies inside it. Both sides are made
 * canonical first, so links and ".." segments cannot send a delete outside the folder.
 */
#include "foundation/CoverCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/Profile.h"

QString CoverCache::FolderOf(int mid) {
  return Profile::MemberDir(mid) + QStringLiteral("/LocalCoverCache");
}

bool CoverCache::Contains(const QString& folder, const QString& path) {
  if (folder.isEmpty() || path.isEmpty()) return false;
  const QString file = QFileInfo(path).canonicalFilePath();
  const QString dir = QDir(folder).canonicalPath();
  // A missing file or folder has an empty canonical path, so it never counts. The added '/' stops
  // a sibling folder such as "LocalCoverCache2" from matching by prefix.
  return !file.isEmpty() && !dir.isEmpty() && file.startsWith(dir + QLatin1Char('/'));
}

bool CoverCache::Remove(const QString& folder, const QString& path) {
  if (!Contains(folder, path)) return false;
  return QFile::remove(QFileInfo(path).canonicalFilePath());
}
