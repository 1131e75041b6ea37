// Where the client's own windows open when nothing else places them. A
// desktop's window manager centres a dialog over the window it belongs to;
// without one (a bare X server) a window that was never moved opens at the
// screen's top-left corner, so the dialogs place themselves.
#pragma once

class QWidget;

// Moves the top-level `window` so that it is centred over the top-level
// window of `owner` (the owner's position plus half the difference of the
// sizes, as the client's frameless windows have no frame), kept inside the available area of the owner's screen. Without an
// owner it is centred on the primary screen. A window that was never resized
// takes its natural size first, as showing it would.
void CentreOverOwner(QWidget* window, const QWidget* owner);
