// Checks many programs on many threads and hands their results on in the
// programs' order, as each becomes the next one due.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "check_run.h"

namespace tavlo::check {

struct PipelineFigures {
    // The most results that waited at one time to be handed on: a few per
    // worker, however many programs there are.
    std::size_t mostWaiting = 0;
};

// Checks each of `programs` (paths, which also name them) against
// `exercise` on `jobs` threads and calls `take` with each result in the
// programs' order, on the calling thread.
PipelineFigures checkPrograms(const std::vector<std::string>& programs, const Exercise& exercise, unsigned jobs,
                              const std::function<void(const ProgramResult&)>& take);

}  // namespace tavlo::check
