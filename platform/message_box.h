// The one kind of message box the system shows: a text, a caption, one OK
// button and no icon. It is modal and returns once dismissed.
#pragma once

#include <string_view>

#include "window.h"

namespace tavlo::platform {

// Both texts are UTF-8.
void showMessageBox(WindowRef owner, std::string_view text, std::string_view caption);

}  // namespace tavlo::platform
