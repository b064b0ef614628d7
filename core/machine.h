// The machine: its state, the reset at the start of a run, and one step.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "decode.h"
#include "program_text.h"
#include "run_view.h"

namespace tavlo {

struct DataStack {
    static constexpr int kCapacity = 1024;

    std::array<std::int32_t, kCapacity> values{};
    // The index of the register each value was pushed from: a value can only
    // be popped back into that register.
    std::array<std::uint8_t, kCapacity> tags{};
    int top = -1;
};

struct ReturnStack {
    static constexpr int kCapacity = 16;

    std::array<LineNumber, kCapacity> entries{};
    int top = -1;
};

struct MachineState {
    // Index 0 is a, the accumulator; 1 is r; 2 is u.
    std::array<std::int32_t, kRegisterCount> registers{};
    LineNumber programCounter = 0;
    DataStack dataStack;
    ReturnStack returnStack;
    // The result of the last inc, dec, add, sub, mul or div: what the
    // conditional jumps test.
    std::int32_t lastResult = 0;
    ProgramText text;
};

// A step either executed its instruction, or executed halt, after which the
// run is over, or failed.
enum class StepResult : std::uint8_t { Ok, Halted, Failed };

// Clears every register and both stacks and takes the first kEditorTextLimit
// characters of the editor's text as the run's program.
void resetMachine(MachineState& state, std::string_view editorText);

// Executes the instruction at the program counter. A failed step leaves the
// state as it was, except that a failing inc or dec still moves on a line.
StepResult executeStep(MachineState& state, RunView& view);

}  // namespace tavlo
