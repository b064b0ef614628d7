// The reports of the shards of one check, made into the report of the whole:
// CSV reports or JUnit reports, given in the shards' order (1/N first).
#pragma once

#include <string>
#include <vector>

namespace tavlo::check {

struct MergeResult {
    std::string bytes;
    // Every case in every report passed.
    bool allPassed = false;
    // Why the reports could not be merged; empty when they were.
    std::string error;
};

MergeResult mergeReports(const std::vector<std::string>& reports);

}  // namespace tavlo::check
