/*
 * Builds the gutter's rows one by one, stopping at the row count or before the first row that
 * would take the text past its capacity.
 */
#include "gutter_text.h"

#include <cstdio>

namespace tavlo::shell {

std::string gutterText(int first, int rows)
{
    std::string text;
    char row[16];
    // Counting in long long keeps first + rows from overflowing when first is near the largest
    // int.
    for (long long line = first; rows > 0 && line < static_cast<long long>(first) + rows; ++line) {
        const int length = std::snprintf(row, sizeof row, "%04lld\r\n", line);
        // A four-digit row takes 6 bytes, so 1666 such rows (9996 bytes) fit in 9998 and the next
        // one is dropped whole.
        if (text.size() + static_cast<std::size_t>(length) > kGutterTextCapacity) {
            break;
        }
        text.append(row, static_cast<std::size_t>(length));
    }
    return text;
}

}  // namespace tavlo::shell
