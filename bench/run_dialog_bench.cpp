// The run dialog on the largest program a run can hold: a 9998-byte text of
// about 5000 lines, shown offscreen. A store rebuilds the whole listing and
// re-selects the current line; an ordinary step only updates the fields.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "dialog.h"
#include "dialogs.h"
#include "run_dialog.h"

namespace {

namespace ids = tavlo::resources::run_dialog;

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

void steps(benchmark::State& state, const std::string& program)
{
    auto machine = std::make_unique<tavlo::MachineState>();
    tavlo::runwin::RunDialog procedure(*machine, program);
    tavlo::platform::OpenDialog dialog(tavlo::resources::kProgramRun, {}, procedure);
    dialog.show();
    QApplication::processEvents();
    for (auto _ : state) {
        dialog.command(ids::kStepButton);
        // Painting is part of what a press costs the user.
        QApplication::processEvents();
    }
}

void storeStep(benchmark::State& state) { steps(state, storingProgram()); }
BENCHMARK(storeStep)->Unit(benchmark::kMillisecond);

void ordinaryStep(benchmark::State& state) { steps(state, incrementingProgram()); }
BENCHMARK(ordinaryStep)->Unit(benchmark::kMicrosecond);

}  // namespace
