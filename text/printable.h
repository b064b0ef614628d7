// Text that a one-line message quotes, such as a path or an option.
#pragma once

#include <string>
#include <string_view>

namespace tavlo::text {

// `raw` with every control character written as an escape, so that a
// message quoting it stays on one line and no terminal takes part of it as a
// command: the ASCII ones as \n, \r, \t or \xHH, and the C1 controls
// U+0080 to U+009F as the \xHH of both their UTF-8 bytes. Other bytes are
// kept as they are: a terminal shows a UTF-8 name as its characters, and a
// backslash stays one, so that a Windows path reads as the user typed it.
std::string printable(std::string_view raw);

}  // namespace tavlo::text
