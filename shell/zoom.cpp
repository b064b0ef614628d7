/*
 * Finds the neighbouring step by binary search in kZoomSteps, which must therefore stay in
 * ascending order, and reads a zoom from text.
 */
#include "zoom.h"

#include <algorithm>
#include <charconv>

namespace tavlo::shell {

int zoomedIn(int percent)
{
    // The first step strictly above: 150 and 160 both give 175, while 300 finds none and stays
    // 300.
    const auto* next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
    return next != kZoomSteps.end() ? *next : std::clamp(percent, kNormalZoom, kLargestZoom);
}

int zoomedOut(int percent)
{
    // The first step not below `percent`, so the one before it is strictly smaller: 160 finds 175
    // and gives 150.
    const auto* next = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
    return next != kZoomSteps.begin() ? *(next - 1) : std::clamp(percent, kNormalZoom, kLargestZoom);
}

std::optional<int> zoomFromText(std::string_view text)
{
    int percent = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, percent);
    // The test of `stop` refuses trailing characters, as in "200%".
    if (text.empty() || error != std::errc() || stop != end || percent < kNormalZoom || percent > kLargestZoom) {
        return std::nullopt;
    }
    return percent;
}

}  // namespace tavlo::shell
