// The save that writes into the old file, for where a replacement could not
// be the same file.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "program_file.h"

namespace tavlo::text {

// Writes `bytes` over the regular file `target`, whose status is `old`. The
// space is reserved first and the old content kept in memory; if any step
// fails, the old content and size are put back.
WriteResult writeInPlace(const std::string& target, const struct stat& old, std::string_view bytes,
                         const SaveSystemCalls& calls);

}  // namespace tavlo::text
