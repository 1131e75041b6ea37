/*
 * Turns picture addresses from server replies into file names and paths inside a folder. A name is
 * the address's last segment, refused when it could step out of the folder. Cover paths are built
 * on that name inside the profile's cover cache folder.
 */
#include "server/endpoints/PictureFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/Profile.h"

std::string PictureFileName::FromAddress(const std::string& address) {
  const std::string::size_type slash = address.rfind('/');
  std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::string();
  // The length-taking constructor keeps the NUL byte in the set; a plain literal would end before
  // it.
  if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return std::string();
  return name;
}

QString PictureFileName::PathInFolder(const QString& folder, const std::string& address) {
  const std::string name = FromAddress(address);
  if (name.empty() || folder.isEmpty()) return QString();
  const QString qname = QString::fromStdString(name);
  // A name that does not survive the round trip through UTF-16 unchanged
  // (broken UTF-8) could turn into something else on disk.
  if (qname.toStdString() != name) return QString();
  const QString path = folder + QLatin1Char('/') + qname;
  if (QDir::cleanPath(QFileInfo(path).absolutePath()) != QDir::cleanPath(QDir(folder).absolutePath()))
    return QString();
  return path;
}

bool PictureFileName::NamesCover(const std::string& address) {
  const std::string name = FromAddress(address);
  return !name.empty() && name != "transparent.gif";
}

QString PictureFileName::CoverCachePath(const std::string& address) {
  if (!NamesCover(address)) return QString();
  return PathInFolder(Profile::GetInstance()->GetCoverCacheDir(), address);
}

QString PictureFileName::ShownCover(const std::string& cover_path, const std::string& cover_url) {
  if (!cover_path.empty()) return QString::fromStdString(cover_path);
  const QString cached = CoverCachePath(cover_url);
  // A chosen cover path is returned whether or not its file exists; the cached one only when it is
  // on disk.
  return !cached.isEmpty() && QFile::exists(cached) ? cached : QString();
}
