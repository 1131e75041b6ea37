/*
 * Returns a copy of text with each ampersand doubled.
 */
#include "widgets/ButtonText.h"

QString ButtonText(const QString& text) {
  QString escaped = text;
  return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}
