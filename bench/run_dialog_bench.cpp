// The run dialog on the largest program a run can hold: a 9998-byte text of
// about 5000 lines, shown offscreen. A store rebuilds the whole listing and
// re-selects the current line; an ordinary step only updates the fields.
//
// A step is timed from the key press on the step button to the end of the
// repaint it causes. Both programs alternate a timed step with an untimed
// jump back, so the two figures differ only in what the timed step does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>

#include "dialog.h"
#include "dialogs.h"
#include "qt_window.h"
#include "run_dialog.h"

namespace {

namespace ids = tavlo::resources::run_dialog;
using Clock = std::chrono::steady_clock;

// Line 0 stores into the last line and jumps back; everything between is
// padding, so the listing has about 5000 items.
std::string storingProgram()
{
    std::string program = "stra 4990\njmp 0000\n";
    while (program.size() + 2 < static_cast<std::size_t>(tavlo::kEditorTextLimit)) {
        program += "0\n";
    }
    program.resize(static_cast<std::size_t>(tavlo::kEditorTextLimit));
    return program;
}

std::string incrementingProgram()
{
    std::string program = storingProgram();
    program.replace(0, 9, "inc a    ");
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
        (void)QTest::qWaitForWindowExposed(tavlo::platform::widgetOf(dialog_.window()));
        button_ = tavlo::platform::widgetOf(dialog_.window())->findChild<QWidget*>(QString::number(ids::kStepButton));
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

// Times the first line's step; the jump back on line 1 runs untimed.
void timedFirstLine(benchmark::State& state, const std::string& program)
{
    SteppedDialog dialog(program);
    for (auto _ : state) {
        const auto start = Clock::now();
        dialog.press();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        dialog.press();
    }
}

void storeStep(benchmark::State& state) { timedFirstLine(state, storingProgram()); }
BENCHMARK(storeStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ordinaryStep(benchmark::State& state) { timedFirstLine(state, incrementingProgram()); }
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
        auto start = Clock::now();
        storing.press();
        storeTime += Clock::now() - start;
        storing.press();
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
