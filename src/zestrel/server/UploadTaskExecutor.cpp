/*
 * Two helpers used by uploads: a human-readable byte-rate text and a MIME type guess for a local
 * file.
 */
#include "server/UploadTaskExecutor.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include "platform/Logging.h"

QString FormatSpeedText(int64_t s) {
  if (s < 1024) return QString::fromUtf8("小于1KB/S");
  // Thresholds are powers of 1024 and values are rounded; for example, 1536000 bytes/s is 1.46
  // MiB/s, which is printed as "1MB/S".
  if (s < 1048576) return QString::asprintf("%.0fKB/S", static_cast<double>(s) / 1024);
  if (s < 1073741824) return QString::asprintf("%.0fMB/S", static_cast<double>(s) / 1048576);
  return QString::asprintf("%.0fGB/S", static_cast<double>(s) / 1073741824);
}

QString GetMimeType(const QString& path) {
  const QString fallback = QStringLiteral("application/octet-stream");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LOG(ERROR) << "open file fail!";
    return fallback;
  }
  QByteArray head = file.read(256);
  file.close();
  // Static, so the database is built once and reused by every call.
  static const QMimeDatabase database;
  QMimeType type = database.mimeTypeForFileNameAndData(QFileInfo(path).fileName(), head);
  if (!type.isValid() || type.name().isEmpty()) return fallback;
  return type.name();
}
