// Texts from users or the server on push buttons.
#pragma once

#include <QString>

// `text` as a button shows it literally: a button takes "&" as the mark of
// a keyboard shortcut (underlining the next letter), so each "&" is doubled.
QString ButtonText(const QString& text);
