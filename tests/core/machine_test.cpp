/*
 * Runs small text programs through executeStep one line at a time and checks what each step did to
 * the machine and what it told the view. A program is loaded with resetMachine, registers and last
 * result are set afterwards, and a RecordingView logs the calls as strings to compare.
 * Instructions and data share the same text, with lines counted from 0, so an operand of 2 means
 * the third line. Copies of the whole state taken before a step show that a failure left it
 * untouched.
 */
#include "machine.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "recording_view.h"

namespace tavlo {
namespace {

using test::RecordingView;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Everything a step may change, for checking that a failure changed nothing.
bool sameState(const MachineState& x, const MachineState& y)
{
    // The stacks are compared by content as well as by top, so a failing push that wrote its slot
    // but left top alone would still be noticed.
    return x.registers == y.registers && x.programCounter == y.programCounter &&
           x.dataStack.top == y.dataStack.top && x.dataStack.values == y.dataStack.values &&
           x.dataStack.tags == y.dataStack.tags && x.returnStack.top == y.returnStack.top &&
           x.returnStack.entries == y.returnStack.entries && x.lastResult == y.lastResult &&
           x.text.view() == y.text.view();
}

// One step from a given state. Registers are listed in the order a, r, u, so "lodr" changes the
// middle entry and "lodu" the last.
struct InstructionCase {
    const char* program;  // lines separated by LF; the step runs line 0
    std::array<std::int32_t, 3> registers;
    // Set before the step, because the conditional jumps test it: "jeq" jumps on 0, "jgt" on 1 and
    // "jlt" on -1.
    std::int32_t lastResult;
    StepResult result;
    std::array<std::int32_t, 3> registersAfter;
    // Stays 0 for most failures, so the same line would run again; a failing inc or dec gives 1.
    LineNumber pcAfter;
    std::int32_t lastResultAfter;
};

constexpr auto Ok = StepResult::Ok;
constexpr auto Halted = StepResult::Halted;
constexpr auto Failed = StepResult::Failed;

TEST(ExecuteStep, EachInstructionSucceedsOrFailsAsItShould)
{
    const InstructionCase cases[] = {
        // lod, register-indirect included
        {"loda 0002\nhalt\n42", {0, 0, 0}, 0, Ok, {42, 0, 0}, 1, 0},
        {"lodr [a]\nx\n-5", {2, 0, 0}, 7, Ok, {2, -5, 0}, 1, 7},
        {"lodu a\nx\n-5", {2, 0, 0}, 0, Ok, {2, 0, -5}, 1, 0},
        {"lodr [a]\n3", {-1, 0, 0}, 0, Failed, {-1, 0, 0}, 0, 0},
        {"loda 0009\n1", {0, 0, 0}, 0, Failed, {0, 0, 0}, 0, 0},
        {"loda 0000", {5, 0, 0}, 0, Ok, {0, 0, 0}, 1, 0},  // an instruction line reads as 0
        // inc and dec move on even when they fail
        {"inc a", {5, 0, 0}, 0, Ok, {6, 0, 0}, 1, 6},
        {"inc [r]", {0, kMax, 0}, 0, Ok, {0, kMin, 0}, 1, kMin},
        {"dec u", {0, 0, kMin}, 0, Ok, {0, 0, kMax}, 1, kMax},
        {"inc 5", {1, 2, 3}, 9, Failed, {1, 2, 3}, 1, 9},
        {"dec 0", {1, 2, 3}, 9, Failed, {1, 2, 3}, 1, 9},
        // arithmetic into a, wrapping
        {"add 0001\n7", {1, 0, 0}, 0, Ok, {8, 0, 0}, 1, 8},
        {"add r\n7\n100", {1, 2, 0}, 0, Ok, {101, 2, 0}, 1, 101},
        {"add 0001\n1", {kMax, 0, 0}, 0, Ok, {kMin, 0, 0}, 1, kMin},
        {"sub 0001\n1", {kMin, 0, 0}, 0, Ok, {kMax, 0, 0}, 1, kMax},
        {"sub 0001\n10", {3, 0, 0}, 0, Ok, {-7, 0, 0}, 1, -7},
        {"mul 0001\n65536", {65536, 0, 0}, 0, Ok, {0, 0, 0}, 1, 0},
        {"mul 0001\n-3", {7, 0, 0}, 0, Ok, {-21, 0, 0}, 1, -21},
        {"div 0001\n2", {-7, 0, 0}, 0, Ok, {-3, 0, 0}, 1, -3},
        {"div 0001\n4", {0, 0, 0}, 5, Ok, {0, 0, 0}, 1, 0},
        {"div 0001\n-1", {kMin, 0, 0}, 0, Ok, {kMin, 0, 0}, 1, kMin},
        {"div 0001\n0", {9, 0, 0}, 4, Failed, {9, 0, 0}, 0, 4},
        {"div 0001\nhalt", {9, 0, 0}, 4, Failed, {9, 0, 0}, 0, 4},  // a line without digits divides by 0
        {"add 0005\n1", {1, 0, 0}, 0, Failed, {1, 0, 0}, 0, 0},
        {"mul [u]\n1", {1, 0, -3}, 0, Failed, {1, 0, -3}, 0, 0},
        // stacks with nothing on them, and number operands where a register is needed
        {"psh 0001\n1", {1, 0, 0}, 0, Failed, {1, 0, 0}, 0, 0},
        {"pop a", {1, 0, 0}, 0, Failed, {1, 0, 0}, 0, 0},
        {"ret", {1, 0, 0}, 0, Failed, {1, 0, 0}, 0, 0},
        // jumps: the target must exist whether or not the jump is taken
        {"jmp 0002\nx\ny", {0, 0, 0}, 0, Ok, {0, 0, 0}, 2, 0},
        {"jmp a\nx\ny\nz", {3, 0, 0}, 0, Ok, {3, 0, 0}, 3, 0},
        {"jmp [a]\nx\ny\nz", {3, 0, 0}, 0, Ok, {3, 0, 0}, 3, 0},
        {"jmp 0099\nx", {0, 0, 0}, 0, Failed, {0, 0, 0}, 0, 0},
        {"jeq 0002\nx\ny", {0, 0, 0}, 0, Ok, {0, 0, 0}, 2, 0},
        {"jeq 0002\nx\ny", {0, 0, 0}, 1, Ok, {0, 0, 0}, 1, 1},
        {"jeq 0099\nx", {0, 0, 0}, 1, Failed, {0, 0, 0}, 0, 1},
        {"jeq [u]\nx", {0, 0, -2}, 0, Failed, {0, 0, -2}, 0, 0},
        {"jne 0002\nx\ny", {0, 0, 0}, -4, Ok, {0, 0, 0}, 2, -4},
        {"jne 0002\nx\ny", {0, 0, 0}, 0, Ok, {0, 0, 0}, 1, 0},
        {"jgt 0002\nx\ny", {0, 0, 0}, 1, Ok, {0, 0, 0}, 2, 1},
        {"jgt 0002\nx\ny", {0, 0, 0}, 0, Ok, {0, 0, 0}, 1, 0},
        {"jlt 0002\nx\ny", {0, 0, 0}, -1, Ok, {0, 0, 0}, 2, -1},
        {"jlt 0002\nx\ny", {0, 0, 0}, 0, Ok, {0, 0, 0}, 1, 0},
        {"jmp 0002\nx\n", {0, 0, 0}, 0, Failed, {0, 0, 0}, 0, 0},  // the empty place after a final LF
        {"jsr 0099\nx", {0, 0, 0}, 0, Failed, {0, 0, 0}, 0, 0},
        // get and put need a register
        {"get 0001\nx", {0, 0, 0}, 0, Failed, {0, 0, 0}, 0, 0},
        {"put 0001\nx", {0, 0, 0}, 0, Failed, {0, 0, 0}, 0, 0},
        {"halt", {1, 2, 3}, 4, Halted, {1, 2, 3}, 0, 4},
    };
    for (const InstructionCase& c : cases) {
        SCOPED_TRACE(std::string("program '") + c.program + "'");
        MachineState state;
        // The reset comes first, so it cannot overwrite the registers and last result the case
        // asks for.
        resetMachine(state, c.program);
        state.registers = c.registers;
        state.lastResult = c.lastResult;
        const MachineState before = state;
        RecordingView view;

        // A wrong result ends the whole test here, so the rows after it are not run.
        ASSERT_EQ(executeStep(state, view), c.result);
        // Every column, for failing steps too: a failure changes no register
        // and no last result, also where it moves on.
        EXPECT_EQ(state.registers, c.registersAfter);
        EXPECT_EQ(state.lastResult, c.lastResultAfter);
        EXPECT_EQ(state.programCounter, c.pcAfter);
        // Failing inc and dec rows are left out, since their program counter has moved to 1 and
        // the states cannot be equal.
        if (c.result == Failed && c.pcAfter == before.programCounter) {
            EXPECT_TRUE(sameState(state, before));
        }
        // Every decoded step shows the line first and the registers last.
        ASSERT_GE(view.calls.size(), 3u);
        EXPECT_EQ(view.calls[0], "select 0");
        EXPECT_EQ(view.calls[1], "current 0");
        // rfind from position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(view.calls.back().rfind("values ", 0), 0u);
        // A failing step must neither print nor ask the user for a number.
        if (c.result == Failed) {
            for (const std::string& call : view.calls) {
                EXPECT_NE(call.rfind("output", 0), 0u);
                EXPECT_NE(call.rfind("input", 0), 0u);
            }
        }
    }
}

TEST(ExecuteStep, FailuresBeforeDecodingShowNothing)
{
    // No text at all, a data line, a mnemonic in the wrong case, an empty first line, and the
    // empty place after a final LF: none of them yields an opcode, so the view hears nothing.
    for (const char* program : {"", "5\nhalt", "Halt", "\nhalt", "halt\n"}) {
        SCOPED_TRACE(program);
        MachineState state;
        resetMachine(state, program);
        if (std::string_view(program) == "halt\n") {
            state.programCounter = 1;  // running off the end
        }
        RecordingView view;
        EXPECT_EQ(executeStep(state, view), Failed);
        EXPECT_TRUE(view.calls.empty());
    }
}

// "suba" decodes as sub, but the blank in column 4 is no operand. The step stops between showing
// the line and showing the registers, unlike a failure during execution, which still ends with
// "values".
TEST(ExecuteStep, OperandFailureSelectsTheLineButShowsNoValues)
{
    MachineState state;
    resetMachine(state, "suba 0002\n1\n2");
    RecordingView view;
    EXPECT_EQ(executeStep(state, view), Failed);
    EXPECT_EQ(view.take(), (std::vector<std::string>{"select 0", "current 0"}));
    EXPECT_EQ(executeStep(state, view), Failed);  // the same line again
    EXPECT_EQ(view.take(), (std::vector<std::string>{"select 0", "current 0"}));
}

// A pushed value carries the index of its register as a tag, and a pop into another register is
// refused.
TEST(ExecuteStep, PopOnlyIntoTheRegisterThatPushed)
{
    MachineState state;
    resetMachine(state, "psh a\npop r\n");
    state.registers[0] = 77;
    RecordingView view;
    ASSERT_EQ(executeStep(state, view), Ok);
    const MachineState afterPush = state;
    // The failing pop does not move on, so each round retries the same line and must leave the
    // same state.
    for (int press = 0; press < 3; ++press) {
        EXPECT_EQ(executeStep(state, view), Failed);
        EXPECT_TRUE(sameState(state, afterPush));
    }

    // The first program left a value on the stack. The reset has to drop it, or top could not be
    // back at -1 after one push and one pop.
    resetMachine(state, "psh a\npop a\n");
    state.registers[0] = 77;
    ASSERT_EQ(executeStep(state, view), Ok);
    // Cleared so that the 77 checked below can only have come from the stack.
    state.registers[0] = 0;
    ASSERT_EQ(executeStep(state, view), Ok);
    EXPECT_EQ(state.registers[0], 77);
    EXPECT_EQ(state.dataStack.top, -1);
}

TEST(ExecuteStep, StacksStopAtTheirCapacity)
{
    MachineState state;
    RecordingView view;
    // A two-line loop: each round pushes u once and jumps back, so after kCapacity rounds the
    // stack is full and the next step is another push.
    resetMachine(state, "psh u\njmp 0000");
    state.registers[2] = 5;
    for (int i = 0; i < DataStack::kCapacity; ++i) {
        ASSERT_EQ(executeStep(state, view), Ok);  // psh
        ASSERT_EQ(executeStep(state, view), Ok);  // jmp
    }
    const MachineState full = state;
    EXPECT_EQ(executeStep(state, view), Failed);
    EXPECT_TRUE(sameState(state, full));
    // top is the index of the last entry, so it is -1 when empty and kCapacity - 1 when full.
    EXPECT_EQ(state.dataStack.top, DataStack::kCapacity - 1);
    // Tag 2 is the index of u, the register pushed.
    EXPECT_EQ(state.dataStack.tags[DataStack::kCapacity - 1], 2);

    resetMachine(state, "jsr 0000");
    for (int i = 0; i < ReturnStack::kCapacity; ++i) {
        ASSERT_EQ(executeStep(state, view), Ok);
    }
    const MachineState deep = state;
    EXPECT_EQ(executeStep(state, view), Failed);
    EXPECT_TRUE(sameState(state, deep));
    EXPECT_EQ(state.returnStack.top, ReturnStack::kCapacity - 1);
}

TEST(ExecuteStep, StoreRewritesTheRunsTextAndRebuildsTheListing)
{
    MachineState state;
    RecordingView view;
    resetMachine(state, "loda 0004\r\nstra 0003\r\nhalt\r\nold\r\n-12\r\n");
    ASSERT_EQ(executeStep(state, view), Ok);
    // Drops the load's calls, so the list below holds the store's alone.
    view.take();
    ASSERT_EQ(executeStep(state, view), Ok);
    // The line is selected a second time after the listing is rebuilt, and the registers come
    // last.
    EXPECT_EQ(view.take(),
              (std::vector<std::string>{"select 1", "current 1", "listing", "select 1", "values -12 0 0 0"}));
    EXPECT_EQ(view.lastListing, "loda 0004\r\nstra 0003\r\nhalt\r\n-12\r\n-12\r\n");

    // Five lines ending with CR LF: line 5 is the empty place after the end.
    resetMachine(state, "stra 0005\r\nstra 0009\r\nx\r\ny\r\nz\r\n");
    state.registers[0] = 31;
    // A store may use the empty place after the final break. It becomes a line holding 31, with no
    // break added behind it.
    ASSERT_EQ(executeStep(state, view), Ok);
    EXPECT_EQ(state.text.view(), "stra 0005\r\nstra 0009\r\nx\r\ny\r\nz\r\n31");
    view.take();
    const MachineState before = state;
    EXPECT_EQ(executeStep(state, view), Failed);
    EXPECT_TRUE(sameState(state, before));
    EXPECT_EQ(view.take(), (std::vector<std::string>{"select 1", "current 1", "values 31 0 0 0"}));
}

TEST(ExecuteStep, StoreOverAnInstructionMakesThatLineFailLater)
{
    MachineState state;
    RecordingView view;
    resetMachine(state, "stra 0001\nhalt");
    ASSERT_EQ(executeStep(state, view), Ok);
    // Register a is 0 after the reset, so "halt" becomes "0", which begins with no mnemonic and
    // fails when fetched.
    EXPECT_EQ(state.text.view(), "stra 0001\n0");
    EXPECT_EQ(executeStep(state, view), Failed);
}

TEST(ExecuteStep, GetAsksOnceAndStoresWhateverComesBack)
{
    MachineState state;
    RecordingView view;
    // The lowest 32-bit value shows that the input reaches the register unaltered. The exact call
    // list below allows a single "input".
    view.inputs = {kMin};
    resetMachine(state, "get r\nhalt");
    ASSERT_EQ(executeStep(state, view), Ok);
    EXPECT_EQ(view.take(), (std::vector<std::string>{"select 0", "current 0", "input -2147483648",
                                                     "values 0 -2147483648 0 0"}));
    EXPECT_EQ(state.programCounter, 1);
}

TEST(ExecuteStep, ReturnPastTheLastLineFailsAtTheNextFetch)
{
    MachineState state;
    RecordingView view;
    resetMachine(state, "jmp 0002\r\nret\r\njsr 0001");
    ASSERT_EQ(executeStep(state, view), Ok);
    ASSERT_EQ(executeStep(state, view), Ok);  // jsr on the last line pushes 3
    ASSERT_EQ(executeStep(state, view), Ok);  // ret
    EXPECT_EQ(state.programCounter, 3);
    view.take();
    EXPECT_EQ(executeStep(state, view), Failed);
    EXPECT_TRUE(view.calls.empty());
}

}  // namespace
}  // namespace tavlo
