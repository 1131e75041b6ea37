// What the uploading pages take from a drag: only address lists, and of
// those only the first address, as a local file path.
#pragma once

#include <QString>

class QMimeData;

class UploadDrop {
 public:
  // Whether the drag carries an address list ("text/uri-list").
  static bool Offers(const QMimeData* data);
  // False when the data holds no address. Otherwise *path is the first
  // address as a local file path: empty when it names no local file
  // (the main window ignores an empty path). Further addresses are ignored.
  static bool FirstLocalFile(const QMimeData* data, QString* path);
};
