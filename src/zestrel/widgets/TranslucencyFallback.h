// The client's frameless windows paint their rounded corners, drop shadows
// and the dimming pane with alpha and leave the rest transparent. A
// compositing manager blends them with what lies below; on an X display
// without one (a bare Xvfb, a window manager that does not composite) every
// translucent pixel shows black: black corners and frames around dialogs, a
// black pane over the main window.
//
// Installed on the application, this filter gives each translucent window,
// when it is shown or resized on such a display, the shape of what it paints
// (nearly) opaque: the faint shadow goes, the rounded outline stays and
// nothing black frames the window. With a compositor it changes nothing.
#pragma once

#include <QObject>
#include <QRegion>

class QWidget;

class TranslucencyFallback : public QObject {
 public:
  explicit TranslucencyFallback(QObject* parent = nullptr);

  // False only on an X display where no compositing manager holds the
  // display's "_NET_WM_CM_S<screen>" selection; other platforms (Wayland,
  // offscreen) always blend.
  static bool CompositingActive();
  // Tests decide: 0 = no compositor, 1 = a compositor, -1 = ask the display.
  static void SetCompositingForTesting(int state);

  // The pixels of the top-level `window` that it paints (nearly) opaque.
  static QRegion OpaqueRegion(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void Shape(QWidget* window);
};
