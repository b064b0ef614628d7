// Bytes to lines and back: every byte string comes back exactly, whatever
// its mix of CR LF, bare LF and lone CR.
#include "editor_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cp932.h"

namespace tavlo::editor {

namespace cp932 = platform::cp932;
namespace {

constexpr int kRandomStrings = 20000;
constexpr int kLongestRandomString = 40;
// A fixed seed draws the same strings on every run with a given standard library, so a failing
// string comes up again.
constexpr unsigned kRandomSeed = 7;
// What a CR with no LF after it becomes in a line's text, which itself holds neither CR nor LF.
constexpr char16_t kLoneCr = cp932::placeholderFor('\r');

using B = LineBreak;

TEST(EditorBytes, SplitsAtLfKeepingEachBreakKindAndJoinsBackExactly)
{
    struct Case {
        std::string_view bytes;
        std::vector<EditorLine> lines;
    };
    // A break belongs to the line it ends, so the last line has None, and a text ending in a break
    // gets an empty last line. In "a\r\r\nb" only the second CR pairs with the LF; the first stays
    // in the text as a placeholder.
    const Case kCases[] = {
        {"", {{u"", B::None}}},
        {"a\r\nb", {{u"a", B::CrLf}, {u"b", B::None}}},
        {"a\nb", {{u"a", B::Lf}, {u"b", B::None}}},
        {"a\rb", {{std::u16string{u'a', kLoneCr, u'b'}, B::None}}},
        {"\r", {{std::u16string{kLoneCr}, B::None}}},
        {"a\r\r\nb", {{std::u16string{u'a', kLoneCr}, B::CrLf}, {u"b", B::None}}},
        {"a\n\r\nb\r", {{u"a", B::Lf}, {u"", B::CrLf}, {std::u16string{u'b', kLoneCr}, B::None}}},
        {"\n", {{u"", B::Lf}, {u"", B::None}}},
        {"x\r\n", {{u"x", B::CrLf}, {u"", B::None}}},
        {"\n\r\n\n", {{u"", B::Lf}, {u"", B::CrLf}, {u"", B::Lf}, {u"", B::None}}},
        {"\x82\xA0\n\t", {{u"\u3042", B::Lf}, {u"\t", B::None}}},
        // A lead byte right before a break is no character; the break is
        // still a break.
        {"\x81\r\n\x81\n", {{std::u16string{cp932::placeholderFor(0x81)}, B::CrLf},
                            {std::u16string{cp932::placeholderFor(0x81)}, B::Lf},
                            {u"", B::None}}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(splitLines(c.bytes), c.lines) << c.bytes;
        EXPECT_EQ(joinLines(c.lines), c.bytes);
        // The length counts bytes, not characters: "\x82\xA0\n\t" is 2 + 1 + 1 = 4, though its
        // lines hold one character each.
        EXPECT_EQ(byteLength(c.lines), c.bytes.size());
    }
}

TEST(EditorBytes, RandomBytesRichInBreaksRoundTrip)
{
    std::mt19937 random(kRandomSeed);
    // A third of the bytes are CR or LF, so that every pattern of breaks and
    // lone CRs comes up, also next to lead bytes.
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<int> anyByte(1, 255);
    std::uniform_int_distribution<int> length(0, kLongestRandomString);
    std::string bytes;
    for (int i = 0; i < kRandomStrings; ++i) {
        bytes.resize(static_cast<std::size_t>(length(random)));
        for (char& b : bytes) {
            // Two separate draws: a byte is forced to CR with chance 1/3 * 1/3 = 1/9 and to LF
            // with 1/3 * 2/3 = 2/9.
            b = kind(random) == 0 ? (kind(random) == 0 ? '\r' : '\n') : static_cast<char>(anyByte(random));
        }
        const std::vector<EditorLine> lines = splitLines(bytes);
        ASSERT_EQ(joinLines(lines), bytes);
        ASSERT_EQ(byteLength(lines), bytes.size());
        // Needs at least one line even for a string of length 0, which splits into a single empty
        // line.
        ASSERT_EQ(lines.back().lineBreak, B::None);
        for (const EditorLine& line : lines) {
            // Checked apart from the round trip, which could still succeed with a raw CR left in a
            // line's text.
            ASSERT_EQ(line.text.find_first_of(u"\r\n"), std::u16string::npos);
        }
    }
}

TEST(EditorBytes, TypedTextBreaksEveryKindOfLineBreakIntoCrLf)
{
    struct Case {
        std::u16string_view typed;
        std::vector<EditorLine> lines;
        bool refused;
    };
    // Unlike split bytes, a typed lone CR or LF is a break of its own: "\r\r\n\n" reads as CR, CR
    // LF, LF, giving three breaks and four lines. In the last case the yen sign turns into a
    // backslash, while the emoji and U+F70D are left out and reported through refusedAny.
    const Case kCases[] = {
        {u"ab", {{u"ab", B::None}}, false},
        {u"", {{u"", B::None}}, false},
        {u"a\r\nb\nc\rd", {{u"a", B::CrLf}, {u"b", B::CrLf}, {u"c", B::CrLf}, {u"d", B::None}}, false},
        {u"\r\r\n\n", {{u"", B::CrLf}, {u"", B::CrLf}, {u"", B::CrLf}, {u"", B::None}}, false},
        {u"a\r", {{u"a", B::CrLf}, {u"", B::None}}, false},
        {u"\u00A5\U0001F600\n\uF70D", {{u"\\", B::CrLf}, {u"", B::None}}, true},
    };
    for (const Case& c : kCases) {
        const TypedLines result = typedLines(c.typed);
        EXPECT_EQ(result.lines, c.lines);
        EXPECT_EQ(result.refusedAny, c.refused);
    }
}

}  // namespace
}  // namespace tavlo::editor
