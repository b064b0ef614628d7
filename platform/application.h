// Process-wide set-up of the toolkit: the application object, its names and
// the fonts every window uses.
#pragma once

namespace tavlo::platform {

// Maps the face the dialog templates ask for, which no Linux font answers to,
// onto an installed Japanese proportional Gothic. Safe to call more than once.
void installFontSubstitutes();

}  // namespace tavlo::platform
