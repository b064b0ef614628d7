// UTF-8 and UTF-16 for the names that the Windows build hands to the system,
// which takes every path and argument in UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlo::text {

// The UTF-16 form of `utf8`, or nothing when it is not UTF-8. A surrogate
// written as three bytes, as toUtf8 writes an unpaired one, is taken back.
std::optional<std::u16string> toUtf16(std::string_view utf8);

// The UTF-8 form of `utf16`. An unpaired surrogate, which a Windows name may
// hold, is written as three bytes of its own, so that toUtf16 gives back the
// very same name.
std::string toUtf8(std::u16string_view utf16);

}  // namespace tavlo::text
