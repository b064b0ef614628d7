// Making room for texts that a template's rectangles cannot hold.
//
// The templates were laid out for a narrower Japanese font than the ones a
// Linux desktop has. A cut-off label or number would show the learner
// something that is not there, so a text that does not fit widens its
// control; where that would run into a neighbour, a frame around it or the
// dialog's edge, a column of the missing width is let into the dialog right
// of the control: everything beyond it moves right, everything across it
// widens, and the dialog grows by as much. The layout otherwise stays as the
// template gives it.
#pragma once

#include <span>

#include "dialog_units.h"

namespace tavlo::platform {

struct LaidControl {
    PixelRect rect;
    // The width its text needs; 0 for a control that shows no text of its own.
    int neededWidth = 0;
    // A frame drawn around other controls (a group box), which must keep
    // enclosing them.
    bool frame = false;
};

// Widens the controls whose text does not fit, keeping `gap` pixels between a
// text and what stands to its right. Returns the dialog's new width.
int makeRoomForTexts(std::span<LaidControl> controls, int dialogWidth, int gap);

// Dialog units round to pixels one rectangle at a time, so a control that
// ends on the dialog's bottom edge in the template can end a pixel below it.
// Returns the height that holds every control whole, border and all: at
// least `dialogHeight`.
int heightToHold(std::span<const LaidControl> controls, int dialogHeight);
// The same across: a control that ends on the right edge can end a pixel
// beyond it (as the OK button does at twice the font's size).
int widthToHold(std::span<const LaidControl> controls, int dialogWidth);

}  // namespace tavlo::platform
