// Dialog units to pixels, as Windows converts them: a horizontal unit is a
// quarter of the font's average letter width, a vertical unit an eighth of
// its height. Every backend measures its font its own way and converts here,
// so that one template comes out the same size wherever the fonts agree.
#pragma once

#include <string_view>

#include "templates.h"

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

// The letters whose average width is the horizontal base unit.
inline constexpr std::string_view kBaseUnitLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The base units of a font whose letters above are `lettersWidth` pixels wide
// in all and whose lines are `height` pixels high.
BaseUnits baseUnitsFrom(int lettersWidth, int height);

PixelRect toPixels(const resources::DialogRect& rect, BaseUnits base);

}  // namespace tavlo::platform
