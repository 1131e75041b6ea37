// Decodes pictures whose bytes came from the site (face, covers, captcha and
// whatever else an answer names) under bounds: only PNG, JPEG and GIF,
// recognised by their first bytes and decoded by that format's reader alone;
// the declared size is read first and a picture with more pixels than its
// use allows is refused before a single pixel is decoded. Every picture from
// the site goes through here; nothing else loads one by its path.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

class SitePicture {
 public:
  // A cover is shown at 370 x 208 at most; this leaves generous room for
  // any picture the site serves.
  static constexpr qint64 kMaxPixels = 16LL * 1000 * 1000;
  // No picture file from the site is larger than a download may be.
  static constexpr qint64 kMaxFileBytes = 16LL * 1024 * 1024;

  // The picture in the file at path, or a null image when it is refused or
  // does not decode (one WARNING line says why). When `shown` is valid the
  // picture is decoded straight to that size (ignoring or keeping its aspect
  // ratio by `mode`), so a large picture shown small never exists at full
  // size.
  static QImage FromFile(const QString& path, const QSize& shown = QSize(),
                         Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio,
                         qint64 max_pixels = kMaxPixels);
  // The same for bytes held in memory.
  static QImage FromBytes(const QByteArray& bytes, const QSize& shown = QSize(),
                          Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio,
                          qint64 max_pixels = kMaxPixels);

  // "png", "jpeg" or "gif" when the bytes start like one, else empty.
  static QByteArray SniffFormat(const QByteArray& head);

 private:
  static QImage Decode(QIODevice* device, const QString& what, const QSize& shown,
                       Qt::AspectRatioMode mode, qint64 max_pixels);
};
