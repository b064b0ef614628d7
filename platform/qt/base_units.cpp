/*
 * Measures the letters as one string, so kerning between them counts, and leaves the averaging and
 * rounding to baseUnitsFrom.
 */
#include "base_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace tavlo::platform {

BaseUnits baseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString letters = QString::fromLatin1(kBaseUnitLetters.data(), static_cast<qsizetype>(kBaseUnitLetters.size()));
    return baseUnitsFrom(metrics.horizontalAdvance(letters), metrics.height());
}

}  // namespace tavlo::platform
