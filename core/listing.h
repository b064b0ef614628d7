// The items of the run listing: one per line of the program, numbered like
// the editor's gutter. The run dialog shows them; the trace tool prints them.
#pragma once

#include <array>
#include <string_view>

#include "program_text.h"

namespace tavlo {

// A listing item shows at most this many characters of its line.
inline constexpr int kListingLineChars = 1023;

// Walks a text's lines and formats each as "%04d " and the line's characters,
// without the LF and without a CR right before it. The part after the last LF
// is an item too, empty or not, so there is one item more than LFs.
class ListingItems {
public:
    explicit ListingItems(std::string_view text) : text_(text) {}
    // Numbers the items from `firstNumber`: for a text that is the rest of a
    // longer one from the start of that line on.
    ListingItems(std::string_view text, LineNumber firstNumber) : text_(text), number_(firstNumber - 1) {}

    // Formats the next item; false once every line has had its item.
    bool next();

    std::string_view item() const { return {chars_.data(), length_}; }
    LineNumber lineNumber() const { return number_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    bool done_ = false;
    LineNumber number_ = -1;
    // The prefix holds up to eleven digits and a blank; the line follows.
    std::array<char, 12 + kListingLineChars> chars_{};
    std::size_t length_ = 0;
};

// How many items ListingItems yields for `text`.
int listingItemCount(std::string_view text);

}  // namespace tavlo
