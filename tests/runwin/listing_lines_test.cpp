// The kept listing must always hold exactly the items a fresh listing of the
// same text has, however the text changed since the last update, and say
// which items changed, so that a shown list that replaces only those ends up
// holding the same items.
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

// What a shown list holds once it has followed `change` from `shown`: the
// changed items replaced, or every item from the first change on anew.
std::vector<std::string> followed(std::vector<std::string> shown, const ListingChange& change,
                                  const std::vector<std::string>& items)
{
    if (change.renumbered) {
        EXPECT_EQ(change.first + change.count, items.size());
        shown.resize(items.size());
    }
    for (std::size_t n = change.first; n < change.first + change.count; ++n) {
        shown[n] = items[n];
    }
    return shown;
}

TEST(ListingLines, MatchesAFreshListingAndSaysWhichItemsChanged)
{
    const std::string padding(3000, 'p');
    const struct {
        const char* name;
        std::string before;
        std::string after;
        ListingChange change;  // `first` matters only where `count` is not 0
    } cases[] = {
        {"a store into a middle line", "stra 0002\r\nhalt\r\n0\r\n7", "stra 0002\r\nhalt\r\n-12\r\n7", {2, 1, false}},
        {"a store into the first line", "5\nhalt", "123456\nhalt", {0, 1, false}},
        {"a store into the empty last place", "halt\n", "halt\n9", {1, 1, false}},
        {"a store that shortens the last line", "halt\n12345", "halt\n1", {1, 1, false}},
        {"the same text again", "a\r\nb", "a\r\nb", {0, 0, false}},
        // The listing drops the CR of a CR LF, so the item stays the same.
        {"a CR before the LF goes", "a\r\nb", "a\nb", {0, 0, false}},
        {"a CR before the LF comes", "a\nb", "a\r\nb", {0, 0, false}},
        {"a line break comes", "a\nbc\nd", "a\nb\nc\nd", {1, 3, true}},
        {"a line break goes", "a\nb\nc\nd", "a\nbc\nd", {1, 2, true}},
        {"repeated lines shift", "0\n0\n0\n0\n1", "0\n0\n0\n1", {3, 1, true}},
        {"to empty", "a\nb", "", {0, 1, true}},
        {"from empty", "", "a\nb", {0, 2, true}},
        {"only line feeds", "\n\n\n", "\n\n\n\n", {3, 2, true}},
        {"beyond the shown characters of a long line", padding + "x\nend", padding + "y\nend", {0, 0, false}},
        {"a change past a chunk", padding + "\n1\n2", padding + "\n1\n3", {2, 1, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListingLines lines;
        const ListingChange first = lines.update(c.before);
        EXPECT_TRUE(first.renumbered);
        EXPECT_EQ(first.first, 0u);
        EXPECT_EQ(lines.items(), freshItems(c.before));
        const std::vector<std::string> shown = lines.items();

        const ListingChange change = lines.update(c.after);
        EXPECT_EQ(lines.items(), freshItems(c.after));
        EXPECT_EQ(followed(shown, change, lines.items()), lines.items());
        EXPECT_EQ(change.count, c.change.count);
        EXPECT_EQ(change.renumbered, c.change.renumbered);
        if (c.change.count != 0) {
            EXPECT_EQ(change.first, c.change.first);
        }
    }
}

// A long run of small edits of every kind, from a fixed seed, each checked.
TEST(ListingLines, FollowsAnyEditSequence)
{
    std::string text;
    for (int i = 0; i < 600; ++i) {
        text += i % 3 == 0 ? "loda 0001\r\n" : "0\n";
    }
    ListingLines lines;
    lines.update(text);
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    const char alphabet[] = {'\n', '\r', '0', '7', 'a', ' '};
    for (int edit = 0; edit < 3000; ++edit) {
        const std::size_t at = next(static_cast<std::uint32_t>(text.size() + 1));
        const std::size_t length = std::min<std::size_t>(next(4), text.size() - at);
        std::string replacement(next(4), ' ');
        for (char& c : replacement) {
            c = alphabet[next(sizeof alphabet)];
        }
        text.replace(at, length, replacement);
        const std::vector<std::string> shown = lines.items();
        const ListingChange change = lines.update(text);
        ASSERT_EQ(lines.items(), freshItems(text)) << "edit " << edit;
        ASSERT_EQ(followed(shown, change, lines.items()), lines.items()) << "edit " << edit;
    }
}

}  // namespace
}  // namespace tavlo::runwin
