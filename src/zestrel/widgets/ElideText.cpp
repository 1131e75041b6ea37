/*
 * Shortens text to fit a pixel width, using a given font or a widget's polished font, either on
 * one line or over a fixed number of wrapped lines.
 */
#include "widgets/ElideText.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

QString ElideText(QFont font, const QString& text, int width, Qt::TextElideMode mode) {
  QFontMetrics metrics(font);
  // Text exactly as wide as the limit is elided too; narrower text is returned unchanged.
  if (metrics.horizontalAdvance(text) >= width) return metrics.elidedText(text, mode, width);
  return text;
}

QString ElideText(QWidget* widget, const QString& text, int width, Qt::TextElideMode mode) {
  widget->ensurePolished();
  return ElideText(widget->font(), text, width, mode);
}

QString ElideLines(QWidget* widget, const QString& text, int width, int lines) {
  widget->ensurePolished();
  const QFont font = widget->font();
  QString flat = text;
  // Line breaks become spaces, so only the layout decides where lines end.
  flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  QTextLayout layout(flat, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList shown;
  layout.beginLayout();
  // With lines at zero or below, nothing is laid out and the result is empty. With lines = 1, the
  // whole text is elided onto one line.
  while (shown.size() < lines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (shown.size() == lines - 1) {
      // The last line takes the rest, cut to the width.
      shown << QFontMetrics(font).elidedText(flat.mid(line.textStart()).trimmed(), Qt::ElideRight,
                                             width);
      break;
    }
    shown << flat.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return shown.join(QLatin1Char('\n'));
}
