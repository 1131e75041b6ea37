// The look of a dialog button drawn on a background picture: the picture
// centred and not repeated, 14 px text in the given colour, another picture
// on hover.
#pragma once

#include <QString>

QString ImageButtonStyle(const char* normal, const char* hover, const char* color);
