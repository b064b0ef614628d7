// The names the Windows build hands to the system: UTF-8 in, UTF-16 out and back.
#include "utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlo::text {
namespace {

TEST(Utf16, EveryKindOfCharacterRoundTrips)
{
    const std::u16string names[] = {
        u"", u"plain.txt", u"\u00e9t\u00e9", u"\u30d7\u30ed\u30b0\u30e9\u30e0.txt", u"\U0001F600\U00010000\U0010FFFF",
        // Unpaired surrogates, as a Windows name may hold them.
        std::u16string(1, u'\xD800'), std::u16string(1, u'\xDFFF') + u"x", std::u16string(u"\xDC00\xD800"),
    };
    for (const std::u16string& name : names) {
        const std::optional<std::u16string> back = toUtf16(toUtf8(name));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, name);
    }
    EXPECT_EQ(toUtf8(u"\u30d7"), "\xe3\x83\x97");
    EXPECT_EQ(toUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
}

TEST(Utf16, WhatIsNotUtf8IsRefused)
{
    const std::string bad[] = {
        "\x80", "a\xff", "\xc3", "\xe3\x83", "\xf0\x9f\x98",
        // Overlong forms and a code point past the last one.
        "\xc0\xaf", "\xe0\x80\xaf", "\xf4\x90\x80\x80",
        "\xc3\x28",
    };
    for (const std::string& bytes : bad) {
        EXPECT_FALSE(toUtf16(bytes).has_value()) << bytes;
    }
}

}  // namespace
}  // namespace tavlo::text
