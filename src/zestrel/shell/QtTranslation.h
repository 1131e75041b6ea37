// Qt's own texts in Chinese: the buttons and labels of the file chooser and
// of the other dialogs Qt draws itself. The translation comes with Debian's
// qttranslations5-l10n.
#pragma once

class QTranslator;

// Loads Qt's Chinese translation into `translator`; false when it is not
// installed (Qt's texts then stay English).
bool LoadQtTranslation(QTranslator* translator);
