/*
 * Builds one QPushButton style sheet whose normal and hover rules differ only in background
 * picture; the arguments are read as Latin-1 and fill %1, %2 and %3.
 */
#include "widgets/ImageButtonStyle.h"

QString ImageButtonStyle(const char* normal, const char* hover, const char* color) {
  return QStringLiteral(
             "QPushButton{border:none;background-image:url(%1);background-repeat:no-repeat;"
             "background-position:center;background-attachment:fixed;color:%3;font-size:14px;}"
             "QPushButton:hover{border:none;background-image:url(%2);background-repeat:no-repeat;"
             "background-position: center;background-attachment:fixed;color:%3;font-size:14px;}")
      .arg(QLatin1String(normal), QLatin1String(hover), QLatin1String(color));
}
