// The text of the line-number gutter: one "%04d" row, ended by CR LF, for
// each editor line on the page.
#pragma once

#include <string>

namespace tavlo::shell {

// The gutter's text never takes more than this many bytes, so it numbers at
// most as many rows as fit.
inline constexpr std::size_t kGutterTextCapacity = 9998;

// Rows for lines first, first + 1, ... while fewer than `rows` are written;
// rows past the end of the text are numbered too.
std::string gutterText(int first, int rows);

}  // namespace tavlo::shell
