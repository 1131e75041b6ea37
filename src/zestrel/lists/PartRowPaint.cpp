/*
 * Paints a part row by hand from the hover state the caller passes. Also gives the add button a
 * style sheet that swaps its picture on hover.
 */
#include "lists/PartRowPaint.h"

#include <QPainter>
#include <QPushButton>
#include <QWidget>

void PaintPartRow(QWidget* row, bool hovered) {
  QPainter painter(row);
  if (hovered) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 202, 220), 1));
    painter.setBrush(QColor(255, 251, 252));
    // The 0.5 offset and the width and height less one keep the 1 px antialiased pen inside the
    // widget.
    painter.drawRoundedRect(QRectF(0.5, 0.5, row->width() - 1, row->height() - 1), 4, 4);
  } else {
    painter.fillRect(row->rect(), Qt::white);
  }
}

void SetAddPartButtonLook(QPushButton* button) {
  button->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-repeat:no-repeat;"
      "background-image:url(:/ID_BTN_ADDTO_NORMAL);background-position:center}"
      "QPushButton:hover{border:none;background-repeat:no-repeat;"
      "background-image:url(:/ID_BTN_ADDTO_HOVER);background-position:center}"));
}
