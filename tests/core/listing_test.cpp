/*
 * Checks the items of the listing, where a program line becomes its number in four digits, a blank
 * and its characters. Three tests collect the items through itemsOf, which also holds the line
 * numbers and the separate item count against what it collected; one drives ListingItems directly
 * to start at a later number.
 */
#include "listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlo {
namespace {

std::vector<std::string> itemsOf(std::string_view text)
{
    std::vector<std::string> items;
    ListingItems listing(text);
    while (listing.next()) {
        // The item is not added yet, so the size equals its number.
        EXPECT_EQ(listing.lineNumber(), static_cast<LineNumber>(items.size()));
        items.emplace_back(listing.item());
    }
    EXPECT_EQ(listingItemCount(text), static_cast<int>(items.size()));
    return items;
}

using Items = std::vector<std::string>;

TEST(Listing, OneItemPerLineNumberedFromZero)
{
    EXPECT_EQ(itemsOf("loda 0003\r\nadd 0004\r\nhalt\r\n5\r\n7"),
              (Items{"0000 loda 0003", "0001 add 0004", "0002 halt", "0003 5", "0004 7"}));
    EXPECT_EQ(itemsOf(""), (Items{"0000 "}));
    EXPECT_EQ(itemsOf("a\r\n"), (Items{"0000 a", "0001 "}));
    // Bare LF lines keep their last character; empty lines show the blank.
    EXPECT_EQ(itemsOf("ab\nc\r\n\n\r\nd\r"), (Items{"0000 ab", "0001 c", "0002 ", "0003 ", "0004 d\r"}));
}

TEST(Listing, TheRestOfATextIsNumberedFromTheLineItStartsAt)
{
    ListingItems listing("x\r\ny", 41);
    ASSERT_TRUE(listing.next());
    EXPECT_EQ(listing.item(), "0041 x");
    ASSERT_TRUE(listing.next());
    EXPECT_EQ(listing.lineNumber(), 42);
    EXPECT_EQ(listing.item(), "0042 y");
    EXPECT_FALSE(listing.next());
}

TEST(Listing, LongLinesShowTheirFirstCharacters)
{
    const std::string line(2000, 'q');
    const Items items = itemsOf(line + "\r\n" + line);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], "0000 " + line.substr(0, kListingLineChars));
    // Cutting the first line must not disturb where the second one starts.
    EXPECT_EQ(items[1], "0001 " + line.substr(0, kListingLineChars));
}

TEST(Listing, NumbersPastFourDigitsKeepGrowing)
{
    const Items items = itemsOf(std::string(9998, '\n'));
    // 9998 line feeds separate 9999 empty lines, so the last number is 9998.
    ASSERT_EQ(items.size(), 9999u);
    EXPECT_EQ(items.back(), "9998 ");
}

}  // namespace
}  // namespace tavlo
