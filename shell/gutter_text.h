// The text of the line-number gutter: one "%04d" row, ended by CR LF, for
// each editor line on the page.
#pragma once

#include <cstddef>
#include <string>

#include "program_text.h"

namespace tavlo::shell {

// The gutter's text never takes more than this many bytes, so it numbers at
// most as many rows as fit: as much as the editor holds.
inline constexpr auto kGutterTextCapacity = static_cast<std::size_t>(kEditorTextLimit);

// Rows for lines first, first + 1, ... while fewer than `rows` are written;
// rows past the end of the text are numbered too.
std::string gutterText(int first, int rows);

}  // namespace tavlo::shell
