// One line of the trace tool's input, read as the input dialog's box takes it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace tavlo::trace {

enum class LineRead {
    // A line, possibly empty, ended by LF, CR LF or the end of the input.
    Line,
    // The input ended before the line began.
    End,
    // Reading failed; the error number is given.
    Failed,
};

// Reads one line of `in`, keeping its first `keep` bytes in `kept` and
// passing over the rest as it streams, so that a line of any length costs
// no more memory than the box holds. A CR is part of the break only when an
// LF follows it.
LineRead readInputLine(std::FILE* in, std::size_t keep, std::string& kept, int& error);

}  // namespace tavlo::trace
