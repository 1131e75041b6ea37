// The look of a part row in the part lists: a pink rounded frame on a pale
// pink ground while hovered, plain white otherwise; and of the add button
// below the rows.
#pragma once

class QPushButton;
class QWidget;

// Paints the row (call from its paintEvent).
void PaintPartRow(QWidget* row, bool hovered);

// The add button's 140 x 28 pictures, normal and hovered. Both lists have
// the same button; a disabled one keeps the normal picture.
void SetAddPartButtonLook(QPushButton* button);
