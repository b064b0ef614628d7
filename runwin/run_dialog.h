// The run dialog: where a program executes, one instruction per press of
// its step button.
#pragma once

#include <string_view>

#include "machine.h"
#include "window.h"

namespace tavlo::runwin {

// Resets `machine` with the editor's text and runs the dialog modally over
// `owner` until the user closes it. The machine outlives the dialog; the
// dialog only borrows it.
void runProgram(platform::WindowRef owner, std::string_view editorText, MachineState& machine);

}  // namespace tavlo::runwin
