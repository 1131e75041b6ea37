#include "lists/UiPicLabel.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

#include "platform/Logging.h"

UiPicLabel::UiPicLabel(QWidget* parent) : QLabel(parent) {}

UiPicLabel::~UiPicLabel() = default;

void UiPicLabel::LoadCover(const QString& path) {
  QPixmap picture;
  picture.load(path);
  if (picture.isNull()) {
    LOG(ERROR) << "img is null";
    return;
  }
  QPixmap scaled = picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) {
    LOG(ERROR) << "scaleCover is null";
    return;
  }
  QBitmap mask(size());
  mask.fill(Qt::color0);
  {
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
}
