/*
 * Builds a frameless QScrollArea with a UiScrollBar as its vertical bar. Its viewport is
 * transparent, so the page's background shows behind the content.
 */
#include "lists/ThinScrollArea.h"

#include <QScrollArea>

#include "widgets/UiScrollBar.h"

QScrollArea* MakeThinScrollArea(QWidget* parent, int width, int min_height, QWidget* content) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setFixedWidth(width);
  area->setVerticalScrollBar(new UiScrollBar(area));
  area->viewport()->setStyleSheet(QStringLiteral("background-color:transparent;"));
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setMinimumHeight(min_height);
  area->resize(width, min_height);
  // setWidget makes the area own `content` and reparents it into the viewport.
  area->setWidget(content);
  return area;
}
