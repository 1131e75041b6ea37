/*
 * Measures the text in the font and elides it only when it reaches the width.
 */
#include "shell/ElideText.h"

#include <QFontMetrics>

QString ElideText(QFont font, const QString& text, int width, Qt::TextElideMode mode) {
  QFontMetrics metrics(font);
  if (metrics.horizontalAdvance(text) >= width) return metrics.elidedText(text, mode, width);
  return text;
}
