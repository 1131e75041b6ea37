#include "widgets/TranslucencyFallback.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

int g_compositing_for_testing = -1;

// Pixels at least this opaque stay. Without blending a pixel shows its colour
// times its alpha: the half-covered pixels just outside a frame's one-pixel
// outline would show as a dark line, and the shadow as black.
constexpr int kOpaqueAlpha = 192;

// Marks the windows this filter shaped, so that only those lose their shape
// again once a compositor runs.
const char kShapedProperty[] = "zestrel_translucency_shaped";

// Asks the X display whether a compositing manager runs: the connection and
// the selection's name are made once, each question is one round trip. When
// the display cannot be asked, the answer is yes: nothing is changed on a
// guess.
class CompositorQuery {
 public:
  CompositorQuery() {
    int screen = 0;
    connection_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection_)) return;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.constData());
    if (xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection_, cookie, nullptr)) {
      atom_ = atom->atom;
      std::free(atom);
    }
  }
  ~CompositorQuery() { xcb_disconnect(connection_); }
  CompositorQuery(const CompositorQuery&) = delete;
  CompositorQuery& operator=(const CompositorQuery&) = delete;

  bool Running() const {
    if (atom_ == XCB_NONE || xcb_connection_has_error(connection_)) return true;
    bool running = true;
    const xcb_get_selection_owner_cookie_t cookie = xcb_get_selection_owner(connection_, atom_);
    if (xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(connection_, cookie, nullptr)) {
      running = owner->owner != XCB_NONE;
      std::free(owner);
    }
    return running;
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_atom_t atom_ = XCB_NONE;
};

bool CompositorOnXDisplay() {
  static const CompositorQuery query;  // GUI thread only
  return query.Running();
}

}  // namespace

TranslucencyFallback::TranslucencyFallback(QObject* parent) : QObject(parent) {}

bool TranslucencyFallback::CompositingActive() {
  if (g_compositing_for_testing >= 0) return g_compositing_for_testing == 1;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  // An X server inside a Wayland session: the Wayland compositor blends.
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return true;
  return CompositorOnXDisplay();
}

void TranslucencyFallback::SetCompositingForTesting(int state) { g_compositing_for_testing = state; }

QRegion TranslucencyFallback::OpaqueRegion(QWidget* window) {
  if (!window || window->size().isEmpty()) return QRegion();
  QImage picture(window->size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  // The whole window, not only the part its current shape leaves.
  window->render(&picture, QPoint(), QRegion(window->rect()),
                 QWidget::DrawChildren | QWidget::IgnoreMask);
  // One rectangle per run of opaque pixels in a row: the rows are the bands
  // QRegion::setRects expects.
  QVector<QRect> runs;
  const int width = picture.width();
  for (int y = 0; y < picture.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    int start = -1;
    for (int x = 0; x <= width; ++x) {
      const bool opaque = x < width && qAlpha(line[x]) >= kOpaqueAlpha;
      if (opaque && start < 0) {
        start = x;
      } else if (!opaque && start >= 0) {
        runs.append(QRect(start, y, x - start, 1));
        start = -1;
      }
    }
  }
  QRegion region;
  region.setRects(runs.constData(), runs.size());
  return region;
}

void TranslucencyFallback::Shape(QWidget* window) {
  if (CompositingActive()) {
    if (window->property(kShapedProperty).toBool()) {
      window->clearMask();
      window->setProperty(kShapedProperty, false);
    }
    return;
  }
  const QRegion opaque = OpaqueRegion(window);
  // A window with nothing opaque (the dimming pane) cannot be shaped: an
  // empty shape means no shape at all. Those windows stay hidden themselves.
  if (opaque.isEmpty()) return;
  window->setMask(opaque);
  window->setProperty(kShapedProperty, true);
}

bool TranslucencyFallback::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::Resize) return false;
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (!widget->isWindow() || !widget->testAttribute(Qt::WA_TranslucentBackground)) return false;
  if (type == QEvent::Show) {
    Shape(widget);
  } else if (widget->isVisible()) {
    // Shaped once the new size is laid out and painted the new way; a hidden
    // window is shaped when it is shown.
    QPointer<QWidget> guarded(widget);
    QTimer::singleShot(0, widget, [guarded] {
      if (guarded && guarded->isVisible()) Shape(guarded);
    });
  }
  return false;
}
