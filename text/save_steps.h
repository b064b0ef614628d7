// The steps both routes of a save take on the new content.
#pragma once

#include <string>
#include <string_view>

#include "descriptor.h"
#include "program_file.h"

namespace tavlo::text {

// Writes every byte at the descriptor's offset through `calls`, retrying
// interrupted and short writes. Returns 0 or the error number; a write that
// takes nothing counts as a full disk, since it would take nothing again.
int writeAll(int fd, std::string_view bytes, const SaveSystemCalls& calls);

// Syncs the descriptor through `calls`, retrying when interrupted. Returns 0
// or the error number.
int syncFile(int fd, const SaveSystemCalls& calls);

}  // namespace tavlo::text
