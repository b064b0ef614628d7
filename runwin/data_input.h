// The small dialog through which `get` obtains a number.
#pragma once

#include <cstdint>

#include "window.h"

namespace tavlo::runwin {

// Runs the data input dialog modally over `owner` and returns the number the
// user entered. The dialog cannot be cancelled, so a number always comes back.
std::int32_t requestNumber(platform::WindowRef owner);

}  // namespace tavlo::runwin
