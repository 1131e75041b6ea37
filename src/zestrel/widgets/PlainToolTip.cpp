/*
 * Escapes the text and wraps it in a span; empty text stays empty.
 */
#include "widgets/PlainToolTip.h"

QString PlainToolTip(const QString& text) {
  if (text.isEmpty()) return QString();
  return QStringLiteral("<span>") + text.toHtmlEscaped() + QStringLiteral("</span>");
}
