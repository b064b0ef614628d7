// The faces the dialog templates ask for, found on Linux.
#pragma once

namespace tavlo::platform {

// Maps the face the dialog templates ask for, which no Linux font answers to,
// onto an installed Japanese proportional Gothic. Safe to call more than once.
// Application does this itself; code that makes its own QApplication calls it.
void installFontSubstitutes();

// The projector view's zoom, in percent, that every window built from now on
// shows its text at; the main window's setZoom sets it. A backend keeps it
// and applies it; the shell decides it.
void setZoomPercent(int percent);
int zoomPercent();

}  // namespace tavlo::platform
