// The run listing's items, kept from one store to the next. A store changes
// a few characters of one line, so only the lines around the change are
// formatted again and every other item stays as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavlo::runwin {

// Which items an update gave new text. A shown list follows it by replacing
// those items alone, so that its other items, its selection and its scroll
// position stay as they were; only when lines were renumbered must every
// item from `first` on be shown anew.
struct ListingChange {
    // The first item that changed.
    std::size_t first = 0;
    // How many items from `first` on have new text; none when nothing
    // changed.
    std::size_t count = 0;
    // Line breaks came or went (or nothing was listed before): the items
    // from `first` on may all be new and their number may differ.
    bool renumbered = false;
};

class ListingLines {
public:
    // Makes the items those of `text`, as ListingItems formats them, and
    // says which of them changed.
    ListingChange update(std::string_view text);

    const std::vector<std::string>& items() const { return items_; }

private:
    // The text the items were made from.
    std::string text_;
    std::vector<std::string> items_;
};

}  // namespace tavlo::runwin
