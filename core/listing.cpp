/*
 * Cuts a text at its line feeds into numbered items, each call overwriting the buffer that held
 * the previous one.
 */
#include "listing.h"

#include <algorithm>
#include <cstdio>

namespace tavlo {

bool ListingItems::next()
{
    if (done_) {
        return false;
    }
    ++number_;
    std::size_t end = text_.find('\n', position_);
    std::size_t lineEnd = end;
    if (end == std::string_view::npos) {
        done_ = true;
        lineEnd = text_.size();
    } else if (lineEnd > position_ && text_[lineEnd - 1] == '\r') {
        --lineEnd;
    }
    const int prefix = std::snprintf(chars_.data(), chars_.size(), "%04d ", number_);
    const std::size_t shown = std::min<std::size_t>(lineEnd - position_, kListingLineChars);
    std::copy_n(text_.data() + position_, shown, chars_.data() + prefix);
    length_ = static_cast<std::size_t>(prefix) + shown;
    // After the LF of "a\n" this is 2, the text's length, so one more call still yields the empty
    // item "0001 ".
    position_ = done_ ? text_.size() : end + 1;
    return true;
}

int listingItemCount(std::string_view text)
{
    // An empty text counts 1, matching the single empty item next() gives for it.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

}  // namespace tavlo
