/*
 * Loads Qt's Chinese catalogue from the translations directory of the Qt installation.
 */
#include "shell/QtTranslation.h"

#include <QLibraryInfo>
#include <QTranslator>

bool LoadQtTranslation(QTranslator* translator) {
  return translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}
