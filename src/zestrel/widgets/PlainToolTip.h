// Tool tips of texts that come from users or the server.
#pragma once

#include <QString>

// A tool tip that shows `text` literally: Qt renders a tool tip that looks
// like markup as rich text, so the text is escaped inside an element. An
// empty text gives an empty tool tip (none shown).
QString PlainToolTip(const QString& text);
