#include "zoom.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tavlo::shell {
namespace {

TEST(Zoom, StepsToTheNeighbouringStepAndStopsAtBothEnds)
{
    struct Case {
        int from;
        int in;
        int out;
    };
    // A zoom between steps (one a start option asked for) goes to the step
    // on either side of it, not a whole step further.
    for (const Case& c : {Case{100, 125, 100}, Case{125, 150, 100}, Case{160, 175, 150}, Case{200, 250, 175},
                          Case{250, 300, 200}, Case{300, 300, 250}, Case{290, 300, 250}, Case{101, 125, 100}}) {
        EXPECT_EQ(zoomedIn(c.from), c.in) << c.from;
        EXPECT_EQ(zoomedOut(c.from), c.out) << c.from;
    }
}

TEST(Zoom, TakesOnlyAWholePercentageWithinTheLimitsFromText)
{
    struct Case {
        std::string_view text;
        std::optional<int> zoom;
    };
    for (const Case& c : {Case{"100", 100}, Case{"300", 300}, Case{"160", 160}, Case{"99", std::nullopt},
                          Case{"301", std::nullopt}, Case{"", std::nullopt}, Case{"200%", std::nullopt},
                          Case{"+200", std::nullopt}, Case{" 200", std::nullopt}, Case{"-100", std::nullopt},
                          Case{"2e2", std::nullopt}, Case{"99999999999", std::nullopt}}) {
        EXPECT_EQ(zoomFromText(c.text), c.zoom) << c.text;
    }
}

}  // namespace
}  // namespace tavlo::shell
