// Pictures of the cover page: empty, with a wide and with a tall picture
// being cut, and a refused picture.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStackedWidget>

#include "Screens.h"
#include "editor/UiEditCoverInfo.h"
#include "editor/UiPhotoShotDialog.h"
#include "editor/UiPixEditWidget.h"
#include "widgets/UiConfirmDialog.h"

namespace {

// A landscape (sky, sun, hills) of the given size as a PNG file.
QString Landscape(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
  sky.setColorAt(1, QColor(0xf6, 0xd3, 0x65));
  painter.fillRect(image.rect(), sky);
  QRadialGradient sun(width * 0.7, height * 0.35, height * 0.12);
  sun.setColorAt(0, QColor(0xff, 0xf5, 0xc0));
  sun.setColorAt(1, QColor(0xff, 0xb3, 0x47));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sun);
  painter.drawEllipse(QPointF(width * 0.7, height * 0.35), height * 0.12, height * 0.12);
  QPainterPath hills;
  hills.moveTo(0, height * 0.75);
  hills.cubicTo(width * 0.25, height * 0.55, width * 0.5, height * 0.9, width, height * 0.65);
  hills.lineTo(width, height);
  hills.lineTo(0, height);
  painter.setBrush(QColor(0x2e, 0x8b, 0x57));
  painter.drawPath(hills);
  painter.end();
  const QString path = QDir::temp().filePath(
      QStringLiteral("zestrel_cover_%1x%2_%3.png").arg(width).arg(height).arg(QCoreApplication::applicationPid()));
  image.save(path, "PNG");
  return path;
}

// The page as the editor holds it: white, the page at the editor's margin.
QWidget* Board(UiEditCoverInfo** page) {
  auto* board = new QWidget;
  board->setObjectName(QStringLiteral("board"));
  board->setAttribute(Qt::WA_StyledBackground);
  board->setStyleSheet(QStringLiteral("QWidget#board{background:#ffffff;}"));
  board->setFixedSize(630, 360);
  auto* container = new QWidget(board);
  container->setGeometry(30, 15, 600, 345);
  *page = new UiEditCoverInfo(container);
  (*page)->setGeometry(0, 0, 600, 345);
  return board;
}

// The page with a picture of that size chosen and the first frame placed.
QWidget* PageWithPicture(int width, int height) {
  UiEditCoverInfo* page = nullptr;
  QWidget* board = Board(&page);
  const QString path = Landscape(width, height);
  if (page->PictureArea()->PixEditWidget()->LoadPicture(path))
    page->PictureArea()->PictureStack()->setCurrentIndex(1);
  QFile::remove(path);
  return board;
}

Screen cover_empty("cover_page_empty", [] {
  UiEditCoverInfo* page = nullptr;
  return Board(&page);
});

Screen cover_wide("cover_page_16x9", [] { return PageWithPicture(1920, 1080); });

Screen cover_tall("cover_page_tall", [] { return PageWithPicture(600, 900); });

// Photographed where it appears: over the picture area of a page, whose
// style reaches it.
Screen cover_refused("cover_refused_dialog", []() -> QWidget* {
  UiEditCoverInfo* page = nullptr;
  Board(&page);  // stays for the program's life, as the dialog's owner
  const QString path = Landscape(400, 1000);
  page->PictureArea()->PixEditWidget()->LoadPicture(path);
  QFile::remove(path);
  QWidget* dialog = page->PictureArea()->findChild<UiConfirmDialog*>();
  return dialog ? dialog : new UiConfirmDialog;
});

}  // namespace
