/*
 * Loads a picture into the label at exactly the label's size and clips it to a rounded rectangle
 * through a bitmap mask; LoadCoverOrDefault falls back to the bundled default cover.
 */
#include "lists/UiPicLabel.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

#include "foundation/SitePicture.h"
#include "platform/Logging.h"

namespace {
const char kDefaultCover[] = ":/ID_DEFAULT_VIDEO";
}  // namespace

UiPicLabel::UiPicLabel(QWidget* parent) : QLabel(parent) {}

UiPicLabel::~UiPicLabel() = default;

bool UiPicLabel::LoadCover(const QString& path) {
  QPixmap picture;
  // Resource paths go straight to QPixmap; other files pass through SitePicture, which decodes
  // them to the label's size.
  if (path.startsWith(QLatin1String(":/")))
    picture.load(path);
  else
    picture = QPixmap::fromImage(SitePicture::FromFile(path, size(), Qt::IgnoreAspectRatio));
  if (picture.isNull()) {
    LOG(ERROR) << "img is null";
    return false;
  }
  QPixmap scaled = picture.size() == size()
                       ? picture
                       : picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) {
    LOG(ERROR) << "scaleCover is null";
    return false;
  }
  // In the mask, color0 pixels become transparent and color1 pixels opaque, so only the rounded
  // rectangle of radius 5 stays visible.
  QBitmap mask(size());
  mask.fill(Qt::color0);
  {
    // The painter lives in its own block so that it has finished with the bitmap before setMask
    // uses it.
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::color1, Qt::SolidPattern));
    painter.drawRoundedRect(0, 0, width(), height(), 5, 5);
  }
  scaled.setMask(mask);
  setPixmap(scaled);
  LOG(INFO) << "load cover";
  return true;
}

void UiPicLabel::LoadCoverOrDefault(const QString& path) {
  // If the default cover fails as well, the label keeps whatever it showed before.
  if (!LoadCover(path)) LoadCover(QLatin1String(kDefaultCover));
}
