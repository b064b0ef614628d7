// The base units of a Qt font, measured as Windows measures a dialog's font.
#pragma once

#include "dialog_units.h"

class QFont;

namespace tavlo::platform {

BaseUnits baseUnitsOf(const QFont& font);

}  // namespace tavlo::platform
