/*
 * Runs a table of raw strings through printable() and compares each result with the exact text
 * expected, byte for byte.
 */
#include "printable.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlo::text {
namespace {

TEST(Printable, ControlBytesAreEscapedAndOtherBytesKept)
{
    using namespace std::string_literals;
    // The row with a zero byte needs its s suffix: converted from a plain literal, raw would end
    // after "zero", four bytes instead of nine.
    const struct {
        std::string raw;
        std::string shown;
    } cases[] = {
        {"/home/a/p.txt", "/home/a/p.txt"},
        {"two\nlines", "two\\nlines"},
        {"cr\rtab\t", "cr\\rtab\\t"},
        {"\x1b[31mred\x7f"s, "\\x1b[31mred\\x7f"},
        {"zero\0byte"s, "zero\\x00byte"},
        {"back\\slash", "back\\\\slash"},
        {"\xE3\x83\x97\x83\x76", "\xE3\x83\x97\x83\x76"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.raw), c.shown) << ::testing::PrintToString(c.raw);
    }
}

}  // namespace
}  // namespace tavlo::text
