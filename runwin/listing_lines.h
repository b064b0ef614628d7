// The run listing's items, kept from one store to the next. A store changes
// a few characters of one line, so only the lines around the change are
// formatted again and every other item stays as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavlo::runwin {

class ListingLines {
public:
    // Makes the items those of `text`, as ListingItems formats them.
    void update(std::string_view text);

    const std::vector<std::string>& items() const { return items_; }

private:
    // The text the items were made from.
    std::string text_;
    std::vector<std::string> items_;
};

}  // namespace tavlo::runwin
