// Checks tavlo-check's reading of a hand-written exercise and its judging of
// a program: any text either is an exercise or gets a message naming a line,
// and every case of an exercise is judged with a verdict that agrees with its
// detail, within its step limit; what the reports write of any name is one
// line of valid UTF-8 with no control character.
//
// Input format: the exercise's text, a zero byte, then the program's text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "check_report.h"
#include "check_run.h"
#include "exercise.h"
#include "invariant.h"

namespace {

constexpr const char* kTarget = "fuzz_exercise";
// Keeps each run short; an endless program reaches it at once.
constexpr tavlo::check::StepCount kMostSteps = 2000;

using tavlo::fuzz::require;

void requireShowable(std::string_view shown)
{
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && byte != 0x7F, kTarget, "a report text holds a control character");
    }
    require(tavlo::check::reportText(shown) == shown, kTarget, "a report text is not shown as itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view exerciseText = input.substr(0, zero);
    const std::string_view program = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);

    requireShowable(tavlo::check::reportText(input));
    const std::string field = tavlo::check::csvField(tavlo::check::reportText(input));
    require(field.find_first_of("\r\n") == std::string::npos, kTarget, "a CSV field breaks its row");

    tavlo::check::ExerciseRead read = tavlo::check::parseExercise(exerciseText);
    if (!read.exercise) {
        require(read.error.starts_with("line ") || read.error.starts_with("the exercise has no case"), kTarget,
                "a refused exercise names no line");
        return 0;
    }
    require(!read.exercise->cases.empty(), kTarget, "an exercise without a case was taken");
    auto machine = std::make_unique<tavlo::MachineState>();
    for (tavlo::check::Case& c : read.exercise->cases) {
        c.stepLimit = std::min(c.stepLimit, kMostSteps);
        const tavlo::check::CaseResult result = tavlo::check::runCase(*machine, program, c);
        require(result.steps >= 1 && result.steps <= c.stepLimit, kTarget, "a run used steps beyond its limit");
        require((result.verdict == tavlo::check::Verdict::Passed) == result.detail.empty(), kTarget,
                "a verdict disagrees with its detail");
        require(result.verdict != tavlo::check::Verdict::NotRun, kTarget, "a program in memory was not run");
        requireShowable(tavlo::check::reportText(result.detail));
        requireShowable(tavlo::check::reportText(c.name));
    }
    return 0;
}
