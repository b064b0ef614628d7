// The kept listing must always hold exactly the items a fresh listing of the
// same text has, however the text changed since the last update.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "listing.h"
#include "listing_lines.h"

namespace tavlo::runwin {
namespace {

// Lists the text from scratch with ListingItems, giving the expected value against which both
// tests hold a ListingLines. One test walks fixed pairs of texts, each with a new object. The
// other keeps a single object through thousands of edits, so a mistake carried from one update
// into the next would show. In both, update receives the whole new text and no hint of where it
// changed.
std::vector<std::string> freshItems(std::string_view text)
{
    std::vector<std::string> items;
    ListingItems listing(text);
    while (listing.next()) {
        items.emplace_back(listing.item());
    }
    return items;
}

TEST(ListingLines, MatchesAFreshListingAfterEveryChange)
{
    // 3000 characters put the difference far behind the start of the text, so a comparison that
    // stopped early would take the two texts for equal.
    const std::string padding(3000, 'p');
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"a store into a middle line", "stra 0002\r\nhalt\r\n0\r\n7", "stra 0002\r\nhalt\r\n-12\r\n7"},
        {"a store into the first line", "5\nhalt", "123456\nhalt"},
        {"a store into the empty last place", "halt\n", "halt\n9"},
        {"a store that shortens the last line", "halt\n12345", "halt\n1"},
        {"the same text again", "a\r\nb", "a\r\nb"},
        {"a CR before the LF goes", "a\r\nb", "a\nb"},
        {"a CR before the LF comes", "a\nb", "a\r\nb"},
        {"a line break comes", "a\nbc\nd", "a\nb\nc\nd"},
        {"a line break goes", "a\nb\nc\nd", "a\nbc\nd"},
        {"repeated lines shift", "0\n0\n0\n0\n1", "0\n0\n0\n1"},
        {"to empty", "a\nb", ""},
        {"from empty", "", "a\nb"},
        {"only line feeds", "\n\n\n", "\n\n\n\n"},
        {"beyond the shown characters of a long line", padding + "x\nend", padding + "y\nend"},
        {"a change past a chunk", padding + "\n1\n2", padding + "\n1\n3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListingLines lines;
        lines.update(c.before);
        EXPECT_EQ(lines.items(), freshItems(c.before));
        lines.update(c.after);
        EXPECT_EQ(lines.items(), freshItems(c.after));
    }
}

// A long run of small edits of every kind, from a fixed seed, each checked.
TEST(ListingLines, FollowsAnyEditSequence)
{
    std::string text;
    // 200 lines of 11 characters and 400 of 2 make 3000 characters, with both kinds of line break
    // and many equal neighbours.
    for (int i = 0; i < 600; ++i) {
        text += i % 3 == 0 ? "loda 0001\r\n" : "0\n";
    }
    ListingLines lines;
    lines.update(text);
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform. The
    // shift drops the low bits, which repeat soonest in such a generator. The bound must not be 0.
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    const char alphabet[] = {'\n', '\r', '0', '7', 'a', ' '};
    for (int edit = 0; edit < 3000; ++edit) {
        // The +1 allows an edit at the very end and keeps the bound above 0 once the text is
        // empty.
        const std::size_t at = next(static_cast<std::uint32_t>(text.size() + 1));
        const std::size_t length = std::min<std::size_t>(next(4), text.size() - at);
        std::string replacement(next(4), ' ');
        for (char& c : replacement) {
            c = alphabet[next(sizeof alphabet)];
        }
        text.replace(at, length, replacement);
        lines.update(text);
        // Stops at the first mismatch, because later edits build on the same kept state.
        ASSERT_EQ(lines.items(), freshItems(text)) << "edit " << edit;
    }
}

}  // namespace
}  // namespace tavlo::runwin
