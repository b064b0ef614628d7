// Room for texts: a text that does not fit widens its control, and where a
// neighbour, a frame or the dialog's edge is in the way, a column of the
// missing width is let in right of it.
#include <gtest/gtest.h>

#include <vector>

#include "dialog_layout.h"

namespace tavlo::platform {
namespace {

constexpr int kGap = 2;

TEST(DialogLayout, ATextThatFitsOrHasRoomChangesOnlyItsOwnWidth)
{
    std::vector<LaidControl> controls = {
        {{10, 10, 30, 10}, 20},          // fits already
        {{10, 30, 30, 10}, 50},          // room up to its neighbour
        {{70, 30, 20, 10}},              // the neighbour
    };
    EXPECT_EQ(makeRoomForTexts(controls, 100, kGap), 100);
    EXPECT_EQ(controls[0].rect, (PixelRect{10, 10, 30, 10}));
    EXPECT_EQ(controls[1].rect, (PixelRect{10, 30, 50, 10}));
    EXPECT_EQ(controls[2].rect, (PixelRect{70, 30, 20, 10}));
}

TEST(DialogLayout, ANeighbourInTheWayMovesRightAndWhatSpansTheColumnWidens)
{
    std::vector<LaidControl> controls = {
        {{0, 0, 60, 50}, 0, true},       // a frame around the text
        {{10, 10, 30, 10}, 55},          // needs to reach 65: 7 past the frame less the gap
        {{70, 0, 20, 40}},               // beside the frame: moves
        {{5, 60, 90, 10}},               // below, across the column: widens
        {{5, 75, 20, 10}},               // below, left of the column: stays
    };
    EXPECT_EQ(makeRoomForTexts(controls, 100, kGap), 107);
    EXPECT_EQ(controls[0].rect, (PixelRect{0, 0, 67, 50}));
    EXPECT_EQ(controls[1].rect, (PixelRect{10, 10, 55, 10}));
    EXPECT_EQ(controls[2].rect, (PixelRect{77, 0, 20, 40}));
    EXPECT_EQ(controls[3].rect, (PixelRect{5, 60, 97, 10}));
    EXPECT_EQ(controls[4].rect, (PixelRect{5, 75, 20, 10}));
}

TEST(DialogLayout, TheDialogsEdgeIsInTheWayToo)
{
    std::vector<LaidControl> controls = {{{80, 10, 10, 10}, 30}};
    EXPECT_EQ(makeRoomForTexts(controls, 100, kGap), 112);
    EXPECT_EQ(controls[0].rect, (PixelRect{80, 10, 30, 10}));
}

TEST(DialogLayout, TheDialogIsAsHighAndAsWideAsItsOutermostControlsNeed)
{
    const std::vector<LaidControl> controls = {{{0, 2, 10, 23}}, {{12, 0, 10, 5}}};
    EXPECT_EQ(heightToHold(controls, 24), 25);
    EXPECT_EQ(heightToHold(controls, 30), 30);
    EXPECT_EQ(widthToHold(controls, 21), 22);
    EXPECT_EQ(widthToHold(controls, 30), 30);
}

}  // namespace
}  // namespace tavlo::platform
