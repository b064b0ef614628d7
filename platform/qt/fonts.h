// The faces the dialog templates ask for, found on Linux.
#pragma once

namespace tavlo::platform {

// Maps the face the dialog templates ask for, which no Linux font answers to,
// onto an installed Japanese proportional Gothic. Safe to call more than once.
// Application does this itself; code that makes its own QApplication calls it.
void installFontSubstitutes();

}  // namespace tavlo::platform
