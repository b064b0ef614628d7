/*
 * Runs a program against the cases of an exercise and turns each run into a verdict with one line
 * of detail. checkProgram reads the file once and hands its bytes to runCase for each case;
 * runCase resets the machine and steps it with a new CheckView. The view holds the state of that
 * one run: how many outputs and answers have gone by, and the first thing that went wrong. runCase
 * asks the view after each step and before it looks at the step's own result, so a wrong output
 * outranks a halt or failure in the same step.
 */
#include "check_run.h"

#include <string_view>

#include "program_file.h"
#include "run_view.h"

namespace tavlo::check {

namespace {

// A view that shows nothing. It answers get from the case and compares the
// outputs with the case's as they come; the first difference stops the run
// after its step.
class CheckView final : public RunView {
public:
    explicit CheckView(const Case& c) : case_(c) {}

    void selectListingLine(LineNumber) override {}
    void showCurrentLine(LineNumber) override {}
    void rebuildListing(std::string_view) override {}
    void showMachineValues(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void showNormalEnd() override {}

    void addOutput(std::string_view number) override
    {
        // Once a problem is recorded, further outputs of the same step are dropped, so the detail
        // keeps naming the first one.
        if (stopped()) {
            return;
        }
        // Outputs are counted from 0 here and from 1 in the messages: with 7 expected and 7, 8
        // given, the 8 has index 1 and is reported as output 2.
        const std::size_t index = outputs_++;
        if (index >= case_.outputs.size()) {
            difference_ = "output " + std::to_string(index + 1) + " is " + std::string(number) +
                          ", expected no more outputs";
        } else if (case_.outputs[index] != number) {
            difference_ = "output " + std::to_string(index + 1) + " is " + std::string(number) + ", expected " +
                          case_.outputs[index];
        }
    }

    // The input box takes at most kInputCharacters characters of what is
    // typed, and reads the number as the dialog does.
    std::int32_t requestInput() override
    {
        if (answers_ >= case_.answers.size()) {
            // The step still needs a number to go on with, so it gets 0 and runCase ends the run
            // afterwards. A difference found earlier in the same step stays the one reported.
            if (!stopped()) {
                noAnswer_ = true;
            }
            return 0;
        }
        const std::string_view answer = case_.answers[answers_++];
        return parseNumber(answer.substr(0, static_cast<std::size_t>(kInputCharacters)));
    }

    bool stopped() const { return noAnswer_ || !difference_.empty(); }
    bool noAnswer() const { return noAnswer_; }
    const std::string& difference() const { return difference_; }
    std::size_t outputs() const { return outputs_; }
    std::size_t answersUsed() const { return answers_; }

private:
    // A reference, so the case must outlive the view; runCase keeps the view local to one call.
    const Case& case_;
    std::size_t outputs_ = 0;
    std::size_t answers_ = 0;
    bool noAnswer_ = false;
    std::string difference_;
};

std::string describe(const ExpectedEnd& end, StepCount limit)
{
    switch (end.kind) {
    case EndKind::Halt: return "a normal end";
    case EndKind::Failed: return "a failed step at line " + std::to_string(end.line);
    case EndKind::StepLimit: return "the step limit of " + std::to_string(limit);
    }
    return {};
}

}  // namespace

CaseResult runCase(MachineState& machine, std::string_view program, const Case& c)
{
    resetMachine(machine, program);
    CheckView view(c);
    // The verdict starts as Failed, so the early returns fill in just the detail; the last lines
    // alone set Passed.
    CaseResult result;
    // This stands unless a step halts or fails. With a limit of 500, a halt on step 500 still
    // counts as a halt.
    ExpectedEnd actual{EndKind::StepLimit, 0};
    while (result.steps < c.stepLimit) {
        // Taken before the step, which may move the program counter, so that messages name the
        // line that was executed.
        const LineNumber line = machine.programCounter;
        const StepResult step = executeStep(machine, view);
        ++result.steps;
        // Must come before the stopped() test, which is true for a missing answer too but would
        // then report an empty difference.
        if (view.noAnswer()) {
            result.detail = "get at line " + std::to_string(line) + " with no answer left (" +
                            std::to_string(c.answers.size()) + " given)";
            return result;
        }
        if (view.stopped()) {
            result.detail = view.difference();
            return result;
        }
        if (step == StepResult::Halted) {
            actual = {EndKind::Halt, 0};
            break;
        }
        if (step == StepResult::Failed) {
            actual = {EndKind::Failed, line};
            break;
        }
    }
    // The run ended without a wrong output; what is left is whether it ended
    // as it should, with every output it should have given.
    if (actual != c.end) {
        std::string ended;
        switch (actual.kind) {
        case EndKind::Halt: ended = "ended normally"; break;
        case EndKind::Failed: ended = "failed step at line " + std::to_string(actual.line); break;
        case EndKind::StepLimit: ended = "reached the step limit of " + std::to_string(c.stepLimit); break;
        }
        result.detail = ended + ", expected " + describe(c.end, c.stepLimit);
        return result;
    }
    // Surplus outputs have been caught by the view, so the count can only fall short, and it is
    // also the index of the first output missing.
    if (view.outputs() < c.outputs.size()) {
        result.detail = "gave " + std::to_string(view.outputs()) + " outputs, expected " +
                        std::to_string(c.outputs.size()) + " (the next is " + c.outputs[view.outputs()] + ")";
        return result;
    }
    result.verdict = Verdict::Passed;
    return result;
}

ProgramResult checkProgram(MachineState& machine, const std::string& path, const std::string& name,
                           const Exercise& exercise)
{
    ProgramResult result{name, {}};
    result.cases.reserve(exercise.cases.size());
    const text::ReadResult file = text::readProgramFile(path);
    for (const Case& c : exercise.cases) {
        // Tested per case so that an unreadable file still yields one result for each case, in the
        // exercise's order.
        if (file.status != text::ReadStatus::Ok) {
            result.cases.push_back({Verdict::NotRun, 0, "not run: " + file.error});
        } else {
            result.cases.push_back(runCase(machine, file.bytes, c));
        }
    }
    return result;
}

}  // namespace tavlo::check
