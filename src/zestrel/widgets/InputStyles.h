// Colours and counter looks shared by the client's text inputs.
#pragma once

#include <QColor>
#include <QString>

namespace input_styles {

inline QColor IdleFrame() { return QColor(0xcc, 0xd0, 0xd7); }
inline QColor ActiveFrame() { return QColor(0x99, 0xa2, 0xaa); }
inline QColor ErrorFrame() { return QColor(0xe5, 0x0c, 0x0c); }
// Hints and placeholders: grey, never the colour of typed text.
inline QColor Hint() { return QColor(0x99, 0xa2, 0xaa); }

// The counter label's look in `color` ("#e50c0c" or "#99a2aa"); `extra` is
// appended inside the rule.
inline QString Counter(const char* color, const char* extra = "") {
  return QStringLiteral(
             "QLabel{color:%1;font:12px;border:none;background:transparent;padding-right:7px;%2}")
      .arg(QLatin1String(color), QLatin1String(extra));
}

}  // namespace input_styles
