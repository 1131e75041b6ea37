#include "lists/ThinScrollArea.h"

#include <QScrollArea>

namespace {

// The arrow buttons are styled away as well: given no size, they would still
// be drawn as small bevelled boxes at both ends of the bar.
const char kScrollBarStyle[] =
    "QScrollBar:vertical{border:none;}QScrollBar:vertical{width:8px;border:none;margin:0px,0px,0px,0px;"
    "padding-top:0px;padding-bottom:0px;}QScrollBar::handle:vertical{background:#AFAFAF;border:none;"
    "border-radius:3px;min-height:20px;max-height:180px}QScrollBar::handle:vertical:hover{"
    "background:#BFBFBF;border:none;}QScrollBar::up-arrow:vertical{width:0px;height:0px;border:none;}"
    "QScrollBar::down-arrow:vertical{width:0px;height:0px;border:none;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;border:none;}";

}  // namespace

QScrollArea* MakeThinScrollArea(QWidget* parent, int width, int min_height, QWidget* content) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setFixedWidth(width);
  area->setStyleSheet(QLatin1String(kScrollBarStyle));
  area->viewport()->setStyleSheet(QStringLiteral("background-color:transparent;"));
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setMinimumHeight(min_height);
  area->resize(width, min_height);
  area->setWidget(content);
  return area;
}
