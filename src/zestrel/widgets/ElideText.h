// Shortens a text to a pixel width for labels and buttons.
#pragma once

#include <QFont>
#include <QString>
#include <Qt>

class QWidget;

// When the text is at least `width` pixels wide in `font`, returns it elided
// with `mode`; otherwise returns it unchanged.
QString ElideText(QFont font, const QString& text, int width, Qt::TextElideMode mode);
// The same in the font `widget` is drawn with: the font its style sheet sets,
// which applies only once the widget is polished (a fresh one is not yet).
QString ElideText(QWidget* widget, const QString& text, int width, Qt::TextElideMode mode);

// The text in at most `lines` lines of at most `width` pixels in `widget`'s
// font (polished as above), joined with "\n": broken between words, and
// inside a word too long for a line; when it needs more lines, the last one
// ends in an ellipsis. Line breaks of the text count as blanks.
QString ElideLines(QWidget* widget, const QString& text, int width, int lines);
