/*
 * Keeps one picture path and renders it into a 24 x 24 label through a round mask after every
 * change. File paths are decoded by SitePicture. A resource path, or a picture that fails to load,
 * falls back to the default face.
 */
#include "shell/UiPhotoButton.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include "foundation/SitePicture.h"

namespace {
const wchar_t kDefaultPhoto[] = L":/ID_USER_PHOTO_DEFAULT";
}  // namespace

UiPhotoButton::UiPhotoButton(QWidget* parent) : QLabel(parent), path_(kDefaultPhoto) {
  setFixedSize(24, 24);
  UpdatePhoto();
}

UiPhotoButton::~UiPhotoButton() = default;

void UiPhotoButton::SetPhoto(const std::wstring& path) {
  path_ = path;
  UpdatePhoto();
}

void UiPhotoButton::ResetPhoto() {
  path_ = kDefaultPhoto;
  UpdatePhoto();
}

void UiPhotoButton::UpdatePhoto() {
  QImage result(24, 24, QImage::Format_ARGB32_Premultiplied);
  // The face picture came from the site and is decoded straight to 24 x 24;
  // one that is refused shows the default picture.
  const QString path = QString::fromStdWString(path_);
  QPixmap photo;
  // A path starting with ":/" is never loaded, so any resource other than the default still shows
  // the default face.
  if (!path.startsWith(QLatin1String(":/")))
    photo = QPixmap::fromImage(SitePicture::FromFile(path, QSize(24, 24), Qt::IgnoreAspectRatio));
  if (photo.isNull()) photo = QPixmap(QString::fromWCharArray(kDefaultPhoto));
  photo = photo.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  const QPixmap mask(QStringLiteral(":/ID_USER_PHOTO_MASK"));
  QPainter painter(&result);
  painter.setRenderHint(QPainter::Antialiasing);
  // Source clears the image to full transparency first, and the mask is then drawn over it.
  // SourceIn then draws the photo only where the mask is opaque, taking the mask's alpha as its
  // own.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(result.rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawPixmap(0, 0, mask.scaled(24, 24));
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  if (!photo.isNull()) painter.drawPixmap(0, 0, photo);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
  painter.end();
  setPixmap(QPixmap::fromImage(result));
}
