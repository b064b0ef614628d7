// What the boxes of the file commands say when a file cannot be opened or
// saved: the file as the user chose it, then the cause in the user's words.
#pragma once

#include <string>
#include <string_view>

#include "program_file.h"

namespace tavlo::shell {

inline constexpr std::string_view kOpenFailedCaption = "ファイルオープンエラー";
inline constexpr std::string_view kSaveFailedCaption = "ファイルクローズエラー";

// The cause of `fault` as one Japanese sentence.
std::string_view faultText(text::FileFault fault);

// The box's text: `path` exactly as the dialog gave it, and the cause on
// the line below.
std::string fileFailureText(const std::string& path, text::FileFault fault);

}  // namespace tavlo::shell
