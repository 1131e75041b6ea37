// The frame the editor windows (archive editor, part editor) share: a
// frameless, window-modal white window 630 pixels wide with rounded corners
// that deletes itself on close, with a caption, a close button and a line
// under them.
#pragma once

#include <QString>

class QPushButton;
class QWidget;

// Sets the window up and returns its close button (not connected).
QPushButton* BuildEditorFrame(QWidget* window, int height, const QString& caption);
// Paints the white rounded body; call from the window's paintEvent.
void PaintEditorFrame(QWidget* window);
