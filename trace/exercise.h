// An exercise: the cases a teacher checks every learner's program against,
// read from a small text file written by hand (the format is in the README).
//
//   # comment                 blank lines and lines starting with # are skipped
//   steps 100000              the step limit of every case below (optional)
//   case NAME                 a new case; its name is the rest of the line
//   get 3 4                   answers for get, in order (any number of lines)
//   put 7                     the outputs expected, in order (any number of lines)
//   end halt                  how the run should end: halt (the default),
//   end failed 3              a failed step at line 3, or the step limit
//   end limit
//   steps 500                 this case's own step limit
//
// The file is UTF-8 (a byte order mark is allowed); lines end with LF or
// CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_text.h"

namespace tavlo::check {

using StepCount = std::uint64_t;

// The step limit of a case that names none, as tavlo-trace's default.
inline constexpr StepCount kDefaultStepLimit = 1000000;
// No case runs longer than this, so that one typo cannot hold a class up for
// hours.
inline constexpr StepCount kLargestStepLimit = 1000000000;

enum class EndKind : std::uint8_t { Halt, Failed, StepLimit };

struct ExpectedEnd {
    EndKind kind = EndKind::Halt;
    LineNumber line = 0;  // for Failed

    bool operator==(const ExpectedEnd&) const = default;
};

struct Case {
    std::string name;
    // What the learner would type into the input box, one answer each.
    std::vector<std::string> answers;
    // The outputs as the output list shows them ("%d").
    std::vector<std::string> outputs;
    ExpectedEnd end;
    StepCount stepLimit = kDefaultStepLimit;
};

struct Exercise {
    std::vector<Case> cases;
};

struct ExerciseRead {
    std::optional<Exercise> exercise;
    // "line N: what is wrong", when there is no exercise.
    std::string error;
};

ExerciseRead parseExercise(std::string_view text);

}  // namespace tavlo::check
