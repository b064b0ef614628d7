// What the projector view scales and how: every size that follows the
// view's zoom (font sizes in points, the main window's layout in pixels) is
// its normal value times the zoom's percentage, rounded to the nearest whole.
// The zoom's steps and limits are the shell's (shell/zoom.h).
#pragma once

namespace tavlo::platform {

constexpr int zoomed(int normal, int percent) { return (normal * percent + 50) / 100; }

}  // namespace tavlo::platform
