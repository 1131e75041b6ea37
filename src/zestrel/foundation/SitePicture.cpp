/*
 * FromFile and FromBytes each enforce the byte-size bound and hand an open read-only device to
 * Decode. Decode sniffs the format from the first bytes, reads only the header's declared size,
 * refuses pictures with no size or too many pixels, and only then decodes, scaled when a shown
 * size is given. Every refusal writes one WARNING line and returns a null QImage.
 */
#include "foundation/SitePicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "foundation/SecretMask.h"
#include "platform/Logging.h"

namespace {

// Paths and labels reach log lines through TextForLog, so each is bounded to kLogTextLimit bytes
// with secret members masked.
std::string ForLog(const QString& what) { return TextForLog(what.toStdString()); }

}  // namespace

// Only a whole signature at the start counts, so a head shorter than every signature matches
// nothing and gives an empty result.
QByteArray SitePicture::SniffFormat(const QByteArray& head) {
  if (head.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"))) return QByteArrayLiteral("png");
  if (head.startsWith(QByteArrayLiteral("\xff\xd8\xff"))) return QByteArrayLiteral("jpeg");
  if (head.startsWith(QByteArrayLiteral("GIF87a")) || head.startsWith(QByteArrayLiteral("GIF89a")))
    return QByteArrayLiteral("gif");
  return QByteArray();
}

QImage SitePicture::FromFile(const QString& path, const QSize& shown, Qt::AspectRatioMode mode,
                             qint64 max_pixels) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LOG(WARNING) << "picture refused, cannot open it: " << ForLog(path);
    return QImage();
  }
  // The size comes from the open file, and Decode reads from that same handle.
  if (file.size() > kMaxFileBytes) {
    LOG(WARNING) << "picture refused, " << file.size() << " bytes: " << ForLog(path);
    return QImage();
  }
  return Decode(&file, path, shown, mode, max_pixels);
}

QImage SitePicture::FromBytes(const QByteArray& bytes, const QSize& shown,
                              Qt::AspectRatioMode mode, qint64 max_pixels) {
  if (bytes.size() > kMaxFileBytes) {
    LOG(WARNING) << "picture refused, " << bytes.size() << " bytes";
    return QImage();
  }
  QByteArray copy = bytes;  // shares the bytes; QBuffer wants a non-const array
  QBuffer buffer(&copy);
  // Decode's peek and reader need an open device.
  buffer.open(QIODevice::ReadOnly);
  return Decode(&buffer, QStringLiteral("(received)"), shown, mode, max_pixels);
}

QImage SitePicture::Decode(QIODevice* device, const QString& what, const QSize& shown,
                           Qt::AspectRatioMode mode, qint64 max_pixels) {
  // peek does not move the device position, so the reader below still starts at the first byte.
  const QByteArray format = SniffFormat(device->peek(8));
  if (format.isEmpty()) {
    LOG(WARNING) << "picture refused, not PNG, JPEG or GIF: " << ForLog(what);
    return QImage();
  }
  // Only the reader of the recognised format ever sees the bytes: no other
  // image plugin (vector or scripted formats among them) is consulted.
  QImageReader reader;
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  reader.setFormat(format);
  reader.setDevice(device);
  // QImageReader::size reads only the header, so no pixel has been decoded yet.
  const QSize declared = reader.size();
  if (!declared.isValid() || declared.isEmpty()) {
    LOG(WARNING) << "picture refused, no size in its " << format.constData()
                 << " header: " << ForLog(what);
    return QImage();
  }
  // The product is taken in 64 bits: 70000 x 70000 = 4,900,000,000 would overflow int, but here it
  // is compared correctly against max_pixels (16,000,000 by default).
  if (static_cast<qint64>(declared.width()) * declared.height() > max_pixels) {
    LOG(WARNING) << "picture refused, " << declared.width() << " x " << declared.height()
                 << " pixels: " << ForLog(what);
    return QImage();
  }
  // With Qt::KeepAspectRatio, a 1000 x 500 picture shown in 370 x 208 gives a target of 370 x 185.
  // No scaled size is set when the target comes out empty or equals the declared size.
  if (shown.isValid() && !shown.isEmpty()) {
    const QSize target = declared.scaled(shown, mode);
    if (!target.isEmpty() && target != declared) reader.setScaledSize(target);
  }
  QImage image;
  // A failed read and a null image both count as not decoding, and reader.errorString gives the
  // reason.
  if (!reader.read(&image) || image.isNull()) {
    LOG(WARNING) << "picture refused, it does not decode (" << reader.errorString().toStdString()
                 << "): " << ForLog(what);
    return QImage();
  }
  return image;
}
