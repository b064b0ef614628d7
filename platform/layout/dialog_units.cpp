/*
 * Converts between font measurements, dialog units and whole pixels, rounding to nearest instead
 * of truncating.
 */
#include "dialog_units.h"

namespace tavlo::platform {

namespace {

// Multiplies and divides with rounding to nearest, as Windows' MulDiv does.
int mulDiv(int value, int numerator, int denominator)
{
    // The product is formed in 64 bits because it could overflow an int before the division brings
    // it back down.
    const long long product = static_cast<long long>(value) * numerator;
    // Half the divisor, added away from zero, makes the truncating division round: 3 units at base
    // 6 give (18 + 2) / 4 = 5, and -3 units give -5.
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

BaseUnits baseUnitsFrom(int lettersWidth, int height)
{
    const int letters = static_cast<int>(kBaseUnitLetters.size());
    // 350 pixels over 52 letters give 376 / 52 = 7, where plain division would give 6.
    return {(lettersWidth + letters / 2) / letters, height};
}

PixelRect toPixels(const resources::DialogRect& rect, BaseUnits base)
{
    return {mulDiv(rect.x, base.horizontal, 4), mulDiv(rect.y, base.vertical, 8), mulDiv(rect.width, base.horizontal, 4),
            mulDiv(rect.height, base.vertical, 8)};
}

}  // namespace tavlo::platform
