// The frameless vertical scroll area of the two list pages, with the slim
// grey scroll bar (UiScrollBar).
#pragma once

class QScrollArea;
class QWidget;

// A scroll area on `parent`, `width` wide and at least `min_height` high,
// holding `content`; horizontal scrolling off, vertical as needed.
QScrollArea* MakeThinScrollArea(QWidget* parent, int width, int min_height, QWidget* content);
