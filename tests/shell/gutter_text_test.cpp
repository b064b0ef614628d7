/*
 * Checks the line-number text: rows of at least four digits ending in CR LF, counted from a given
 * first line.
 */
#include "gutter_text.h"

#include <gtest/gtest.h>

namespace tavlo::shell {
namespace {

TEST(GutterText, NumbersEachRowOfThePageFromTheFirstVisibleLine)
{
    EXPECT_EQ(gutterText(0, 3), "0000\r\n0001\r\n0002\r\n");
    EXPECT_EQ(gutterText(9998, 3), "9998\r\n9999\r\n10000\r\n");
    EXPECT_EQ(gutterText(7, 0), "");
    EXPECT_EQ(gutterText(7, -4), "");
}

TEST(GutterText, NeverNumbersMoreRowsThanItsCapacityHolds)
{
    const std::string text = gutterText(0, 100000);
    EXPECT_LE(text.size(), kGutterTextCapacity);
    // Six-byte rows, 1666 of them, make 9996 bytes; the last is 1665.
    EXPECT_EQ(text.size(), 1666u * 6u);
    EXPECT_EQ(text.substr(text.size() - 6), "1665\r\n");
}

}  // namespace
}  // namespace tavlo::shell
