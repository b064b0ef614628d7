#include "program_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tavlo {
namespace {

struct FindCase {
    std::string text;
    std::string pattern;
    int start;
    int flags;
    int expected;
};

TEST(FindText, FindsFirstOccurrenceAtOrAfterStart)
{
    const FindCase cases[] = {
        {"loda", "add", 0, 0, kNotFound},  // the last 'a' starts no match
        {"abcabc", "bc", 2, 0, 4},
        {"abcabc", "bc", 2, FindReturnEnd, 5},
        {"abcabc", "bc", 0, 0, 1},
        {"ABC", "abc", 0, 0, kNotFound},
        {"ABC", "abc", 0, FindIgnoreCase, 0},
        {"a\nb", "\n", 0, 0, 1},
        {"abc", "c", 2, 0, 2},   // a one-character pattern at the last position
        {"abc", "cd", 2, 0, kNotFound},
        {"", "a", 0, 0, kNotFound},
        {"abc", "", 0, 0, kNotFound},
        {"abc", "a", 3, 0, kNotFound},  // start at the length
        {"abc", "a", 7, 0, kNotFound},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(findText(c.text, c.pattern, c.start, c.flags), c.expected)
            << "text '" << c.text << "' pattern '" << c.pattern << "' start " << c.start << " flags " << c.flags;
    }
}

TEST(CharsEqual, FoldsOnlyLowerCaseAsciiLetters)
{
    EXPECT_TRUE(charsEqual('q', 'Q', FindIgnoreCase));
    EXPECT_FALSE(charsEqual('q', 'Q', 0));
    EXPECT_TRUE(charsEqual('Q', 'q', FindIgnoreCase));
    // '@' + 32 is '`' and '[' + 32 is '{': neither side outside a..z folds.
    EXPECT_FALSE(charsEqual('`', '@', FindIgnoreCase));
    EXPECT_FALSE(charsEqual('{', '[', FindIgnoreCase));
    EXPECT_FALSE(charsEqual(0xE0, 0xC0, FindIgnoreCase));
    for (int c = -128; c < 256; ++c) {
        const bool lower = c >= 'a' && c <= 'z';
        EXPECT_EQ(charsEqual(c, c - 32, FindIgnoreCase), lower) << c;
    }
}

struct FetchCase {
    std::string text;
    LineNumber n;
    bool ok;
    std::string line;
};

TEST(FetchLine, CopiesTheLineWithoutItsLineFeed)
{
    const FetchCase cases[] = {
        {"lod\r\n7\r\nhalt", 0, true, "lod\r"},
        {"lod\r\n7\r\nhalt", 1, true, "7\r"},
        {"lod\r\n7\r\nhalt", 2, true, "halt"},
        {"lod\r\n7\r\nhalt", 3, false, ""},
        {"A\r\nB\r\n", 2, false, ""},  // the empty rest after a final LF
        {"1234\r\n56", 1, true, "56"},
        {"a\n\nb", 1, true, ""},  // a line between two LFs is readable and empty
        {"", 0, false, ""},
        {"\n", 0, true, ""},
        {"abc", -1, false, ""},
    };
    for (const FetchCase& c : cases) {
        LineBuffer out;
        ASSERT_EQ(fetchLine(c.text, out, c.n), c.ok) << "line " << c.n << " of '" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(out.view(), c.line);
            EXPECT_EQ(out.chars[static_cast<std::size_t>(out.length)], '\0');
        }
    }
}

TEST(FetchLine, CutsLongLinesAtTheBufferCapacity)
{
    const std::string longLine(3000, 'x');
    LineBuffer out;
    ASSERT_TRUE(fetchLine(longLine + "\nnext", out, 0));
    EXPECT_EQ(out.length, kLineCapacity);
    EXPECT_EQ(out.view(), longLine.substr(0, kLineCapacity));
    ASSERT_TRUE(fetchLine(longLine + "\nnext", out, 1));
    EXPECT_EQ(out.view(), "next");
}

// Long texts find their lines by counting line feeds in blocks and groups
// of blocks; every line of texts whose breaks fall on, just before and just
// after any such boundary must come out as a plain walk finds it.
TEST(FetchLine, FindsEveryLineOfLongTextsWhereverTheirBreaksFall)
{
    struct Layout {
        const char* name;
        std::size_t length;
        std::size_t lineLength;  // characters before each LF; 0 gives only LFs
    };
    const Layout layouts[] = {
        {"only line feeds", 9998, 0},   {"one-character lines", 9998, 1}, {"short lines", 1500, 6},
        {"odd lines", 2049, 30},         {"block-long lines", 1100, 31},   {"group-long lines", 3000, 511},
        {"lines past capacity", 5000, 1500},
    };
    for (const Layout& layout : layouts) {
        std::string text;
        while (text.size() < layout.length) {
            const bool lineEnds = text.size() % (layout.lineLength + 1) == layout.lineLength;
            text += lineEnds ? '\n' : static_cast<char>('a' + text.size() % 7);
        }
        // What a byte-by-byte walk finds: the lines and whether the last,
        // the part after the final LF, is there to read.
        std::vector<std::string> lines(1);
        for (char c : text) {
            if (c == '\n') {
                lines.emplace_back();
            } else {
                lines.back() += c;
            }
        }
        const bool lastReadable = !text.empty() && text.back() != '\n';
        const auto lineCount = static_cast<LineNumber>(lines.size());
        for (LineNumber n = -1; n <= lineCount; ++n) {
            LineBuffer out;
            const bool exists = n >= 0 && (n < lineCount - 1 || (n == lineCount - 1 && lastReadable));
            ASSERT_EQ(fetchLine(text, out, n), exists) << layout.name << ", line " << n;
            if (exists) {
                EXPECT_EQ(out.view(), lines[static_cast<std::size_t>(n)].substr(0, kLineCapacity))
                    << layout.name << ", line " << n;
            }
        }
    }
}

struct StoreCase {
    std::string text;
    LineNumber n;
    std::int32_t value;
    bool ok;
    std::string result;
};

TEST(StoreNumberInLine, ReplacesExactlyTheLinesCharacters)
{
    const StoreCase cases[] = {
        {"A\r\nB\r\n", 2, 5, true, "A\r\nB\r\n5"},  // appends after a final LF
        {"A\r\nB\r\n", 3, 5, false, "A\r\nB\r\n"},
        {"lod\r\nx\r\n", 0, 9, true, "9\r\nx\r\n"},
        {"lod\r\nx\r\n", 1, 9, true, "lod\r\n9\r\n"},
        {"a\r\nbb", 1, -3, true, "a\r\n-3"},
        {"lod 5\r\nstr 2", 0, 7, true, "7\r\nstr 2"},
        {"", 0, 42, true, "42"},
        {"abc", 0, -2147483647 - 1, true, "-2147483648"},
        {"abc", -1, 1, false, "abc"},
        {"a\r\n\r\nb", 1, 9, true, "a\r\n9\r\nb"},  // a line that is only its CR
        // Bare LF breaks: only line n changes, whatever breaks its neighbours have.
        {"a\nb\nc\nd", 1, 9, true, "a\n9\nc\nd"},
        {"a\r\nb\nc\r\nd\r\n", 2, 9, true, "a\r\nb\n9\r\nd\r\n"},
        {"a\nb\r\nc", 0, 12, true, "12\nb\r\nc"},
        {"x\r", 0, 1, true, "1"},  // a CR with no LF after it belongs to the line
    };
    for (const StoreCase& c : cases) {
        ProgramText text;
        text.assign(c.text);
        EXPECT_EQ(storeNumberInLine(text, c.n, c.value), c.ok) << "line " << c.n << " of '" << c.text << "'";
        EXPECT_EQ(text.view(), c.result) << "line " << c.n << " of '" << c.text << "'";
    }
}

TEST(StoreNumberInLine, RefusesAResultPastCapacityAndLeavesTheTextAlone)
{
    // 9998 characters of one-character lines: "0\n0\n...". Replacing one
    // line by an eleven-character number would need 9999 + 10 characters.
    std::string lines;
    while (lines.size() + 2 <= static_cast<std::size_t>(kEditorTextLimit)) {
        lines += "0\n";
    }
    ProgramText text;
    text.assign(lines);
    ASSERT_EQ(text.length(), kEditorTextLimit);

    EXPECT_TRUE(storeNumberInLine(text, 0, 42));  // one more character still fits
    EXPECT_EQ(text.length(), kProgramCapacity);
    EXPECT_FALSE(storeNumberInLine(text, 1, 42));
    EXPECT_FALSE(storeNumberInLine(text, 2, -2147483647 - 1));
    EXPECT_EQ(text.length(), kProgramCapacity);
    EXPECT_EQ(text.view().substr(0, 6), "42\n0\n0");
    EXPECT_TRUE(storeNumberInLine(text, 2, 7));  // same length: fits
}

TEST(ProgramTextAssign, KeepsAtMostTheEditorLimitAndStopsAtAZeroByte)
{
    ProgramText text;
    text.assign(std::string(20000, 'x'));
    EXPECT_EQ(text.length(), kEditorTextLimit);
    text.assign(std::string("lod\0halt", 8));
    EXPECT_EQ(text.view(), "lod");
}

// A program text keeps an index of its line starts through every write, and
// the step reads its lines through it. After random writes of every kind
// (stores, and replacements that add or remove line feeds or change a
// line's length, near the capacity too), every line must come out of the
// index as a walk through the bare characters finds it (a line past the
// last must not), and a store must
// land where it would in a freshly indexed copy: a stale entry shows as a
// line found elsewhere.
TEST(LineView, AgreesWithAWalkThroughTheTextAfterEveryWrite)
{
    std::mt19937 random(25);  // a fixed seed: the same writes on every run
    const auto below = [&random](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
    const std::string_view alphabet = "\n\n\r\r\nab05 ";
    const auto randomChars = [&](int length) {
        std::string chars;
        for (int i = 0; i < length; ++i) {
            chars += alphabet[static_cast<std::size_t>(below(static_cast<int>(alphabet.size())))];
        }
        return chars;
    };
    // The lines as one walk through the bare characters finds them: the
    // pieces between LFs, of which the last, after the final LF, is no line
    // when it is empty.
    const auto expectSameLines = [](const ProgramText& text, const std::string& what) {
        const std::string_view chars = text.view();
        std::vector<std::string_view> pieces;
        for (std::size_t begin = 0;;) {
            const std::size_t lf = chars.find('\n', begin);
            pieces.push_back(chars.substr(begin, lf == std::string_view::npos ? std::string_view::npos : lf - begin));
            if (lf == std::string_view::npos) {
                break;
            }
            begin = lf + 1;
        }
        ASSERT_EQ(text.lineFeeds() + 1, static_cast<LineNumber>(pieces.size())) << what;
        const auto lines = static_cast<LineNumber>(pieces.back().empty() ? pieces.size() - 1 : pieces.size());
        for (LineNumber n = -1; n <= lines; ++n) {
            const std::optional<std::string_view> indexed = lineView(text, n);
            ASSERT_EQ(indexed.has_value(), n >= 0 && n < lines) << what << ", line " << n;
            if (indexed) {
                ASSERT_EQ(*indexed, pieces[static_cast<std::size_t>(n)].substr(0, kLineCapacity)) << what << ", line " << n;
            }
        }
    };

    auto text = std::make_unique<ProgramText>();
    auto fresh = std::make_unique<ProgramText>();
    for (int round = 0; round < 100; ++round) {
        // Mostly short texts; some filled close to the capacity, where stores
        // are refused, and some with lines longer than a line buffer.
        const int length = round % 10 == 0 ? kEditorTextLimit - below(20) : below(200);
        text->assign(round == 1 ? std::string_view() : randomChars(length));
        expectSameLines(*text, "after assign, round " + std::to_string(round));
        for (int write = 0; write < 40; ++write) {
            const std::string what = "round " + std::to_string(round) + ", write " + std::to_string(write);
            if (below(2) == 0) {
                const LineNumber n = below(text->lineFeeds() + 3) - 1;
                const std::int32_t value = below(2) == 0 ? below(100) : static_cast<std::int32_t>(random());
                // A text a store has grown past the editor's limit cannot be
                // copied whole by assign; it is still checked line by line.
                const bool copied = text->length() <= kEditorTextLimit;
                fresh->assign(text->view());
                const bool stored = storeNumberInLine(*text, n, value);
                if (copied) {
                    ASSERT_EQ(storeNumberInLine(*fresh, n, value), stored) << what;
                    ASSERT_EQ(text->view(), fresh->view()) << what;
                }
            } else {
                const int begin = below(text->length() + 1);
                const int end = begin + below(std::min(text->length() - begin, 12) + 1);
                const std::string replacement = below(8) == 0 ? std::string(1100, 'x') : randomChars(below(8));
                text->replaceRange(begin, end, below(8) == 0 ? std::string_view() : replacement);
            }
            expectSameLines(*text, what);
        }
    }
}

TEST(ParseNumber, BehavesLikeAtoiWithWrapAround)
{
    const std::pair<std::string, std::int32_t> cases[] = {
        {"  -17xyz", -17},
        {"halt", 0},
        {"loda 0010", 0},
        {"0012\r", 12},
        {"\t\n\v\f\r 5", 5},
        {"+8", 8},
        {"-", 0},
        {"+-3", 0},
        {"- 3", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", -2147483647 - 1},
        {"4294967297", 1},
        {"99999999999", 1215752191},
        {std::string("12\0" "34", 5), 12},
        {"", 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseNumber(text), expected) << "'" << text << "'";
    }
}

}  // namespace
}  // namespace tavlo
