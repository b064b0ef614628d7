// Text that a one-line message quotes, such as a path or an option.
#pragma once

#include <string>
#include <string_view>

namespace tavlo::text {

// `raw` with every ASCII control byte written as an escape (\n, \r, \t or
// \xHH) and every backslash doubled, so that a message quoting it stays on
// one line and can be read back without doubt. Other bytes are kept as they
// are: a terminal shows a UTF-8 name as its characters.
std::string printable(std::string_view raw);

}  // namespace tavlo::text
