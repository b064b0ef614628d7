// The projector view's rule: the sizes the main window's text and every
// dialog can be shown at, as a percentage of their normal size, and the step
// from one to the next. Nothing else decides a zoom, and nothing keeps one
// from one run of the program to the next.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tavlo::shell {

inline constexpr int kNormalZoom = 100;
inline constexpr int kLargestZoom = 300;

// Ctrl+Plus and Ctrl+Minus go from one of these to the next; each is a
// size a projector's audience tells apart from its neighbours.
inline constexpr std::array kZoomSteps{100, 125, 150, 175, 200, 250, 300};
static_assert(kZoomSteps.front() == kNormalZoom && kZoomSteps.back() == kLargestZoom);

// The next step above or below `percent`, which need not be a step itself
// (a start option may ask for 160); at either end it stays where it is.
int zoomedIn(int percent);
int zoomedOut(int percent);

// A zoom asked for by its number, as in "--zoom 200": a whole percentage from
// the normal size to the largest, nothing else.
std::optional<int> zoomFromText(std::string_view text);

}  // namespace tavlo::shell
