#include "printable.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlo::text {
namespace {

TEST(Printable, ControlBytesAreEscapedAndOtherBytesKept)
{
    using namespace std::string_literals;
    const struct {
        std::string raw;
        std::string shown;
    } cases[] = {
        {"/home/a/p.txt", "/home/a/p.txt"},
        {"two\nlines", "two\\nlines"},
        {"cr\rtab\t", "cr\\rtab\\t"},
        {"\x1b[31mred\x7f"s, "\\x1b[31mred\\x7f"},
        {"zero\0byte"s, "zero\\x00byte"},
        // A Windows path reads as it was typed.
        {"Z:\\tmp\\new.txt", "Z:\\tmp\\new.txt"},
        // The C1 controls, U+009B among them, which terminals take as the
        // start of an escape sequence; the letters beside them stay.
        {"a\xC2\x9B" "31mb\xC2\x80\xC2\x9F\xC2\xA0\xC3\x80", "a\\xc2\\x9b31mb\\xc2\\x80\\xc2\\x9f\xC2\xA0\xC3\x80"},
        // A lone C2 at the end, or before a byte that makes no C1 control.
        {"\xC2", "\xC2"},
        {"\xC2" "A", "\xC2" "A"},
        {"\xE3\x83\x97\x83\x76", "\xE3\x83\x97\x83\x76"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.raw), c.shown) << ::testing::PrintToString(c.raw);
    }
}

}  // namespace
}  // namespace tavlo::text
