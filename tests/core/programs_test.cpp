// Whole programs, run step by step through a recording view: the calls and
// their order are what the run dialog will show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"
#include "recording_view.h"

namespace tavlo {
namespace {

using test::crlf;
using test::RecordingView;
using Calls = std::vector<std::string>;

// Runs small programs one instruction at a time and checks what each step returns, shows and
// leaves in the machine. Each test has its own state and view, loads its text with resetMachine
// and then calls executeStep until the result it expects. The view gathers calls until take()
// empties it, so a comparison covers just the steps since the previous take.
TEST(Programs, TypicalRun)
{
    MachineState state;
    RecordingView view;
    resetMachine(state, crlf({"loda 0003", "add 0004", "halt", "5", "7"}));

    ASSERT_EQ(executeStep(state, view), StepResult::Ok);
    // The four values are a, r, u and the last result. Loading 5 changes a but leaves the last
    // result at 0; the add in the next step sets both to 12.
    EXPECT_EQ(view.take(), (Calls{"select 0", "current 0", "values 5 0 0 0"}));
    ASSERT_EQ(executeStep(state, view), StepResult::Ok);
    EXPECT_EQ(view.take(), (Calls{"select 1", "current 1", "values 12 0 0 12"}));
    ASSERT_EQ(executeStep(state, view), StepResult::Halted);
    EXPECT_EQ(view.take(), (Calls{"select 2", "current 2", "end", "values 12 0 0 12"}));
    EXPECT_EQ(state.programCounter, 2);
}

TEST(Programs, CountedLoop)
{
    MachineState state;
    RecordingView view;
    resetMachine(state, crlf({"loda 0009", "add 0010", "stra 0009", "lodu 0011", "dec u", "stru 0011", "jgt 0000",
                              "put a", "halt", "0", "5", "3"}));
    std::vector<std::string> line9;
    int steps = 0;
    for (StepResult result = StepResult::Ok; result != StepResult::Halted;) {
        result = executeStep(state, view);
        ASSERT_NE(result, StepResult::Failed) << "step " << steps;
        // A program that never halts fails here at the hundredth step instead of hanging the test.
        ASSERT_LT(++steps, 100);
        LineBuffer line;
        ASSERT_TRUE(fetchLine(state.text.view(), line, 9));
        if (line9.empty() || line9.back() != line.view()) {
            line9.emplace_back(line.view());
        }
    }
    EXPECT_EQ(steps, 23);
    EXPECT_EQ(line9, (std::vector<std::string>{"0\r", "5\r", "10\r", "15\r"}));
    // Stores rewrite the program text itself. "15" is longer than "0", so the lines after it must
    // move without being damaged.
    EXPECT_EQ(state.text.view(), crlf({"loda 0009", "add 0010", "stra 0009", "lodu 0011", "dec u", "stru 0011",
                                       "jgt 0000", "put a", "halt", "15", "5", "0"}));
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "output 15"), 1);
    // Two stores in each pass, stra and stru, times three passes.
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "listing"), 6);
    EXPECT_EQ(state.programCounter, 8);
}

TEST(Programs, SubroutineCall)
{
    MachineState state;
    RecordingView view;
    resetMachine(state, crlf({"loda 0006", "jsr 0004", "put a", "halt", "inc a", "ret", "7"}));
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(executeStep(state, view), StepResult::Ok);
    }
    ASSERT_EQ(executeStep(state, view), StepResult::Halted);
    EXPECT_EQ(view.take(), (Calls{"select 0", "current 0", "values 7 0 0 0",  //
                                  "select 1", "current 1", "values 7 0 0 0",  //
                                  "select 4", "current 4", "values 8 0 0 8",  //
                                  "select 5", "current 5", "values 8 0 0 8",  //
                                  "select 2", "current 2", "output 8", "values 8 0 0 8",
                                  "select 3", "current 3", "end", "values 8 0 0 8"}));
    EXPECT_EQ(state.returnStack.top, -1);
}

TEST(Programs, RunningOffTheEndFailsOnEveryPress)
{
    MachineState state;
    RecordingView view;
    resetMachine(state, crlf({"inc a", "inc a"}));
    ASSERT_EQ(executeStep(state, view), StepResult::Ok);
    ASSERT_EQ(executeStep(state, view), StepResult::Ok);
    view.take();
    // The counter is now past the last line, and each further step must fail without showing
    // anything or changing a.
    for (int press = 0; press < 3; ++press) {
        EXPECT_EQ(executeStep(state, view), StepResult::Failed);
    }
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(state.registers[0], 2);
}

TEST(Programs, ResetClearsEverythingFromTheRunBefore)
{
    MachineState state;
    RecordingView view;
    resetMachine(state, "psh a\njsr 0003\nx\ninc r");
    // Set after the reset, which would zero them, so that the second reset has nonzero registers
    // to clear.
    state.registers = {1, 2, 3};
    executeStep(state, view);
    executeStep(state, view);
    executeStep(state, view);
    resetMachine(state, "halt");
    EXPECT_EQ(state.registers, (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(state.programCounter, 0);
    EXPECT_EQ(state.lastResult, 0);
    EXPECT_EQ(state.dataStack.top, -1);
    EXPECT_EQ(state.dataStack.values[0], 0);
    EXPECT_EQ(state.dataStack.tags[0], 0);
    EXPECT_EQ(state.returnStack.top, -1);
    EXPECT_EQ(state.returnStack.entries[0], 0);
    EXPECT_EQ(state.text.view(), "halt");
}

}  // namespace
}  // namespace tavlo
