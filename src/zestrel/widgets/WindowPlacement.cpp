/*
 * Centres a top-level window over its owner's top-level window, or over the primary screen, and
 * clamps the result into that screen's available area; the window's size is settled first because
 * the centring uses it.
 */
#include "widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Keeps the span [start, start + length) inside [low, high); a span longer
// than the room keeps its start at `low`.
int Clamp(int start, int length, int low, int high) {
  // E.g. start 900, length 200 and room [0, 1000) give min(900, 800) = 800; with length 1200 the
  // result is max(0, -200) = 0.
  return std::max(low, std::min(start, high - length));
}

}  // namespace

void CentreOverOwner(QWidget* window, const QWidget* owner) {
  if (!window) return;
  window->ensurePolished();
  if (QLayout* layout = window->layout()) layout->activate();
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();

  const QWidget* top = owner ? owner->window() : nullptr;
  QScreen* screen = top ? top->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  const QRect over = top ? QRect(top->pos(), top->size()) : area;
  if (over.isEmpty()) return;

  int x = over.x() + (over.width() - window->width()) / 2;
  int y = over.y() + (over.height() - window->height()) / 2;
  if (!area.isEmpty()) {
    // right() and bottom() are inclusive, hence the + 1.
    x = Clamp(x, window->width(), area.left(), area.right() + 1);
    y = Clamp(y, window->height(), area.top(), area.bottom() + 1);
  }
  window->move(x, y);
}
