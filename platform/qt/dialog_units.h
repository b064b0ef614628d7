// Dialog units to pixels, as Windows converts them: a horizontal unit is a
// quarter of the font's average letter width, a vertical unit an eighth of
// its height.
#pragma once

#include "templates.h"

class QFont;

namespace tavlo::platform {

struct BaseUnits {
    int horizontal;  // average width of the 52 letters A-Z and a-z, in pixels
    int vertical;    // the font's height, in pixels
};

struct PixelRect {
    int x;
    int y;
    int width;
    int height;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

BaseUnits baseUnitsOf(const QFont& font);

PixelRect toPixels(const resources::DialogRect& rect, BaseUnits base);

}  // namespace tavlo::platform
