#include "listing_lines.h"

#include <algorithm>
#include <cstring>

#include "listing.h"

namespace tavlo::runwin {

namespace {

// The texts are compared a chunk at a time with memcmp, which is vectorised,
// until a chunk differs; only that chunk is walked byte by byte.
constexpr std::size_t kChunk = 256;

// How many bytes the two texts have in common from their starts.
std::size_t commonPrefix(std::string_view a, std::string_view b)
{
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t same = 0;
    while (same + kChunk <= shorter && std::memcmp(a.data() + same, b.data() + same, kChunk) == 0) {
        same += kChunk;
    }
    while (same < shorter && a[same] == b[same]) {
        ++same;
    }
    return same;
}

// How many bytes the two texts have in common at their ends, up to `limit`.
std::size_t commonSuffix(std::string_view a, std::string_view b, std::size_t limit)
{
    std::size_t same = 0;
    while (same + kChunk <= limit &&
           std::memcmp(a.data() + a.size() - same - kChunk, b.data() + b.size() - same - kChunk, kChunk) == 0) {
        same += kChunk;
    }
    while (same < limit && a[a.size() - 1 - same] == b[b.size() - 1 - same]) {
        ++same;
    }
    return same;
}

std::size_t lineFeeds(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

ListingChange ListingLines::update(std::string_view text)
{
    // Bytes [0, prefix) and the last `suffix` bytes are the same in both
    // texts; what lies between changed.
    const std::string_view old = text_;
    const std::size_t prefix = items_.empty() ? 0 : commonPrefix(old, text);
    const std::size_t suffix =
        items_.empty() ? 0 : commonSuffix(old, text, std::min(old.size(), text.size()) - prefix);
    const std::size_t first = lineFeeds(text.substr(0, prefix));
    const std::size_t lineBegin = first == 0 ? 0 : text.rfind('\n', prefix - 1) + 1;
    const std::size_t oldFeeds = lineFeeds(old.substr(prefix, old.size() - suffix - prefix));
    const std::size_t newFeeds = lineFeeds(text.substr(prefix, text.size() - suffix - prefix));

    ListingItems items(text.substr(lineBegin), static_cast<LineNumber>(first));
    ListingChange change;
    if (!items_.empty() && oldFeeds == newFeeds) {
        // The lines keep their numbers. Those from the first changed byte to
        // the line holding the first unchanged byte after it are formatted
        // again; the lines after that lie wholly in the unchanged end. Of
        // those, only the items whose text differs count as changed.
        std::size_t end = first;
        change.first = items_.size();
        for (std::size_t n = first; n <= first + newFeeds && items.next(); ++n) {
            if (items_[n] != items.item()) {
                items_[n].assign(items.item());
                change.first = std::min(change.first, n);
                end = n + 1;
            }
        }
        if (change.first < end) {
            change.count = end - change.first;
        } else {
            change.first = first;
        }
    } else {
        // Nothing was listed yet, or line breaks came or went: every line
        // from the first change on may have a new number.
        std::size_t n = first;
        for (; items.next(); ++n) {
            if (n == items_.size()) {
                items_.emplace_back();
            }
            items_[n].assign(items.item());
        }
        items_.resize(n);
        change = {first, n - first, true};
    }
    text_.assign(text);
    return change;
}

}  // namespace tavlo::runwin
