// Shortens a text to a pixel width for labels and buttons.
#pragma once

#include <QFont>
#include <QString>
#include <Qt>

// When the text is at least `width` pixels wide in `font`, returns it elided
// with `mode`; otherwise returns it unchanged.
QString ElideText(QFont font, const QString& text, int width, Qt::TextElideMode mode);
