/*
 * Attaches a filter object, owned by the input, that sets one placeholder colour in the active,
 * inactive and disabled palette groups on creation and after each polish, style or palette change.
 */
#include "widgets/PlaceholderColor.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

PlaceholderColor::PlaceholderColor(QWidget* input, const QColor& color)
    : QObject(input), input_(input), color_(color) {
  input_->installEventFilter(this);
  Apply();
}

void PlaceholderColor::Keep(QWidget* input, const QColor& color) {
  // No handle is returned: the object is the input's child and is deleted with it; a null input is
  // ignored.
  if (input) new PlaceholderColor(input, color);
}

bool PlaceholderColor::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
      Apply();
      break;
    default:
      break;
  }
  // The event is never consumed.
  return QObject::eventFilter(watched, event);
}

void PlaceholderColor::Apply() {
  // Setting the palette sends another palette change; it finds the colour
  // in place and stops there.
  QPalette palette = input_->palette();
  bool changed = false;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    if (palette.color(group, QPalette::PlaceholderText) == color_) continue;
    palette.setColor(group, QPalette::PlaceholderText, color_);
    changed = true;
  }
  if (changed) input_->setPalette(palette);
}
