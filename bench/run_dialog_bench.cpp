// The run dialog on about the largest program a run can hold: a text of
// about 5000 lines, a few bytes short of the limit, shown offscreen. A store changes one line of the
// listing and re-selects the current line; an ordinary step only updates
// the fields and moves the selection.
//
// A step is timed from the key press on the step button to the end of the
// repaint it causes. Both programs run three lines, of which only the second
// is timed: an increment, then a store of the new value (or a second
// increment), then a jump back. Each store so writes a number the line did
// not hold, and the two figures differ only in what the timed step does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>

#include "dialogs.h"
#include "open_dialog.h"
#include "qt/qt_window.h"
#include "run_dialog.h"

namespace {

namespace ids = tavlo::resources::run_dialog;
using Clock = std::chrono::steady_clock;

// The room a store needs to write the longest number into a line of "0":
// a full text refuses a store that makes it longer, and the step fails.
constexpr std::size_t kRoomForANumber = 11;

// Line 1 stores into a line near the end (there are 4984); everything after
// line 2 is padding, so the listing has about 5000 items.
std::string storingProgram()
{
    std::string program = "inc a\nstra 4980\njmp 0000\n";
    while (program.size() + 2 + kRoomForANumber <= static_cast<std::size_t>(tavlo::kEditorTextLimit)) {
        program += "0\n";
    }
    return program;
}

std::string incrementingProgram()
{
    std::string program = storingProgram();
    program.replace(6, 9, "inc a    ");
    return program;
}

void openDialog(benchmark::State& state)
{
    const std::string program = storingProgram();
    auto machine = std::make_unique<tavlo::MachineState>();
    for (auto _ : state) {
        tavlo::runwin::RunDialog procedure(*machine, program);
        tavlo::platform::OpenDialog dialog(tavlo::resources::kProgramRun, {}, procedure);
        dialog.show();
        QApplication::processEvents();
    }
}
BENCHMARK(openDialog)->Unit(benchmark::kMillisecond);

// A run dialog shown offscreen, stepped as a user steps it: the space bar on
// the step button, then whatever painting that press leaves to do.
class SteppedDialog {
public:
    explicit SteppedDialog(const std::string& program)
        : program_(program), machine_(std::make_unique<tavlo::MachineState>()), procedure_(*machine_, program_),
          dialog_(tavlo::resources::kProgramRun, {}, procedure_)
    {
        dialog_.show();
        (void)QTest::qWaitForWindowExposed(widgetOf(dialog_.window()));
        button_ = widgetOf(dialog_.window())->findChild<QWidget*>(QString::number(ids::kStepButton));
        QApplication::processEvents();
    }

    void press()
    {
        QTest::keyClick(button_, Qt::Key_Space);
        QApplication::processEvents();
    }

private:
    std::string program_;
    std::unique_ptr<tavlo::MachineState> machine_;
    tavlo::runwin::RunDialog procedure_;
    tavlo::platform::OpenDialog dialog_;
    QWidget* button_ = nullptr;
};

// Times the second line's step; the first and the jump back run untimed.
void timedSecondLine(benchmark::State& state, const std::string& program)
{
    SteppedDialog dialog(program);
    for (auto _ : state) {
        dialog.press();
        const auto start = Clock::now();
        dialog.press();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        dialog.press();
    }
}

void storeStep(benchmark::State& state) { timedSecondLine(state, storingProgram()); }
BENCHMARK(storeStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ordinaryStep(benchmark::State& state) { timedSecondLine(state, incrementingProgram()); }
BENCHMARK(ordinaryStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Both dialogs open side by side, their timed steps interleaved, so that a
// busy machine slows both alike: the counter is the ratio of the two totals.
void storeOverOrdinary(benchmark::State& state)
{
    SteppedDialog storing(storingProgram());
    SteppedDialog ordinary(incrementingProgram());
    Clock::duration storeTime{};
    Clock::duration ordinaryTime{};
    for (auto _ : state) {
        storing.press();
        auto start = Clock::now();
        storing.press();
        storeTime += Clock::now() - start;
        storing.press();
        ordinary.press();
        start = Clock::now();
        ordinary.press();
        ordinaryTime += Clock::now() - start;
        ordinary.press();
    }
    state.counters["ratio"] = std::chrono::duration<double>(storeTime).count() /
                              std::chrono::duration<double>(ordinaryTime).count();
}
BENCHMARK(storeOverOrdinary)->Unit(benchmark::kMicrosecond);

}  // namespace
