// What reading and saving a program file mean whatever the system: the
// refusals and the meaning of the bytes read. The POSIX and Win32 readers
// and saves share these, so both builds answer every input alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "program_file.h"

namespace tavlo::text {

// The system takes names as terminated strings, so a name holding a zero byte
// would silently name another file: the message refusing it, if it does.
std::optional<std::string> zeroByteInName(const std::string& path);

ReadResult readRefusal(ReadStatus status, FileFault fault, std::string error);

WriteResult saveFailure(FileFault fault, std::string error);

// What the first `got` bytes read from `path` (at most one past the limit)
// give: too large, or the text up to its first zero byte.
ReadResult readResultOf(const std::string& path, std::string bytes, std::size_t got);

}  // namespace tavlo::text
