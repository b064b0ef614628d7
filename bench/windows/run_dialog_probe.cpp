// run_dialog_probe ROUNDS: the run dialog of the Windows build on about the
// largest program a run can hold, stepped by clicks on its step button, for
// wine_bench to time under Wine. Two dialogs are open side by side: one runs
// an increment, a store of the new value into a line near the end and a jump
// back; the other the same with a second increment in place of the store.
// Each round times the second line's step in both, one after the other,
// from the click to the end of the painting it caused, and prints
// "store SECONDS" and "ordinary SECONDS". The other steps run untimed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "dialogs.h"
#include "machine.h"
#include "open_dialog.h"
#include "program_text.h"
#include "run_dialog.h"
#include "win32/win32_window.h"

namespace {

namespace ids = tavlo::resources::run_dialog;

// The room a store needs to write the longest number into a line of "0":
// a full text refuses a store that makes it longer, and the step fails.
constexpr std::size_t kRoomForANumber = 11;

std::string storingProgram()
{
    std::string program = "inc a\r\nstra 4000\r\njmp 0000\r\n";
    while (program.size() + 2 + kRoomForANumber <= static_cast<std::size_t>(tavlo::kEditorTextLimit)) {
        program += "0\n";
    }
    return program;
}

std::string incrementingProgram()
{
    std::string program = storingProgram();
    program.replace(7, 9, "inc a    ");
    return program;
}

double seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency);
}

// Handles whatever the last action left in the queue and paints what it
// made invalid.
void settle(HWND dialog)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
}

class SteppedDialog {
public:
    explicit SteppedDialog(std::string program)
        : program_(std::move(program)), machine_(std::make_unique<tavlo::MachineState>()),
          procedure_(*machine_, program_), dialog_(tavlo::resources::kProgramRun, {}, procedure_)
    {
        dialog_.show();
        window_ = tavlo::platform::hwndOf(dialog_.window());
        button_ = GetDlgItem(window_, ids::kStepButton);
        settle(window_);
    }

    // A click on the step button and what it leaves to do; the seconds it
    // took.
    double press()
    {
        LARGE_INTEGER start;
        LARGE_INTEGER end;
        QueryPerformanceCounter(&start);
        SendMessageW(button_, BM_CLICK, 0, 0);
        settle(window_);
        QueryPerformanceCounter(&end);
        return seconds(start, end);
    }

private:
    std::string program_;
    std::unique_ptr<tavlo::MachineState> machine_;
    tavlo::runwin::RunDialog procedure_;
    tavlo::platform::OpenDialog dialog_;
    HWND window_ = nullptr;
    HWND button_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    SteppedDialog storing(storingProgram());
    SteppedDialog ordinary(incrementingProgram());
    for (int round = 0; round < rounds; ++round) {
        storing.press();
        const double store = storing.press();
        storing.press();
        ordinary.press();
        const double step = ordinary.press();
        ordinary.press();
        std::printf("store %.9f\nordinary %.9f\n", store, step);
    }
    return 0;
}
