// Room for the texts of a dialog the system's dialog manager has built from a
// template: the same rule as every backend's (dialog_layout.h), on the
// rectangles the dialog manager gave the controls and the widths of their
// texts in the dialog's own font.
#pragma once

#include <windows.h>

#include "templates.h"

namespace tavlo::platform {

// Widens every label that cannot show its text, or the widest text the
// template says it will be given, and moves and widens the other controls and
// the dialog as the shared rule says; the dialog also grows to hold whole a
// control that rounding left a pixel outside it. Called once the controls
// exist, before the dialog is shown.
void makeRoomForTexts(HWND dialog, const resources::DialogTemplate& dialogTemplate);

}  // namespace tavlo::platform
