// A member's folder of cover pictures ("LocalCoverCache" in the member's
// folder). The editor writes the covers it cuts there; a cover file is only
// ever deleted when it lies there, never wherever a stored path points.
#pragma once

#include <QString>

class CoverCache {
 public:
  // The member's cover folder (the member's folder is made when missing).
  static QString FolderOf(int mid);
  // Whether `path` names an existing file inside `folder` (links resolved).
  static bool Contains(const QString& folder, const QString& path);
  // Deletes `path` when it names a file inside `folder`; false when it lies
  // elsewhere (nothing is deleted) or cannot be deleted.
  static bool Remove(const QString& folder, const QString& path);
};
