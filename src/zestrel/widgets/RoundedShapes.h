// Rounded shapes painted by the client's frameless windows.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <initializer_list>

class QPainter;
class QWidget;

// A rounded rectangle whose corner radii are `x_roundness` and `y_roundness`
// percent of half the rectangle's width and height (the classic "round rect").
QPainterPath RoundRectPath(const QRectF& rect, int x_roundness, int y_roundness);
// The same with one roundness, reduced along the longer side so that the
// corners come out nearly circular.
QPainterPath RoundRectPath(const QRectF& rect, int roundness);

// Fills `body` as a white rounded rectangle (roundness 5) and outlines it
// with rings growing one pixel at a time: the first ring in `border`, the
// following ones black with the given alphas (a fading drop shadow).
void PaintShadowedFrame(QWidget* widget, const QRect& body, const QColor& border,
                        std::initializer_list<int> shadow_alphas);

// The rounded frame of the client's text inputs: a `border` pixel wide line
// in `color` along the widget's edge, radius 5.
void PaintInputFrame(QWidget* widget, const QColor& color, int border);
