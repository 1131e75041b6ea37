// The look of a part row in the part lists: a pink rounded frame on a pale
// pink ground while hovered, plain white otherwise.
#pragma once

class QWidget;

// Paints the row (call from its paintEvent).
void PaintPartRow(QWidget* row, bool hovered);
