// Runs one program against the cases of an exercise and says, for each,
// whether it passed and, if not, the first way it differed.
//
// Nothing is printed or kept per step: the view compares each output with
// the one expected as it comes and stops the run at the first difference.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exercise.h"
#include "machine.h"

namespace tavlo::check {

enum class Verdict : std::uint8_t {
    Passed,
    // The run differed from the case: see the detail.
    Failed,
    // The program file could not be read, as Open would refuse it.
    NotRun,
};

struct CaseResult {
    Verdict verdict = Verdict::Failed;
    // Steps executed until the run ended or the first difference showed.
    StepCount steps = 0;
    // For a case not passed: the first difference, one line of English.
    std::string detail;
};

struct ProgramResult {
    std::string name;  // as given, UTF-8 (or the system's bytes)
    std::vector<CaseResult> cases;
};

// Runs `program` (the file's bytes) against `c` in `machine`, which is reset
// first; one machine serves any number of runs.
CaseResult runCase(MachineState& machine, std::string_view program, const Case& c);

// Reads the file at `path` as Open does and runs it against every case; a
// file Open would refuse is not run, and each case says why.
ProgramResult checkProgram(MachineState& machine, const std::string& path, const std::string& name,
                           const Exercise& exercise);

}  // namespace tavlo::check
