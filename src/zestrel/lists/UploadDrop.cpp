/*
 * Checks a drag for an address list and extracts its first address as a local path.
 */
#include "lists/UploadDrop.h"

#include <QList>
#include <QMimeData>
#include <QUrl>

bool UploadDrop::Offers(const QMimeData* data) {
  return data && data->hasFormat(QStringLiteral("text/uri-list"));
}

bool UploadDrop::FirstLocalFile(const QMimeData* data, QString* path) {
  if (!data) return false;
  const QList<QUrl> urls = data->urls();
  if (urls.isEmpty()) return false;
  *path = urls.first().toLocalFile();
  return true;
}
