// The run dialog: where a program executes, one instruction per press of
// its step button.
#pragma once

#include <string_view>

#include "dialog.h"
#include "listing_lines.h"
#include "machine.h"
#include "window.h"

namespace tavlo::runwin {

// The dialog's procedure, and the view the machine's steps report to.
class RunDialog final : public platform::DialogProcedure, public RunView {
public:
    RunDialog(MachineState& machine, std::string_view editorText) : machine_(machine), editorText_(editorText) {}

    void initialize(platform::Dialog& dialog) override;
    void command(platform::Dialog& dialog, int id) override;

    void selectListingLine(LineNumber n) override;
    void showCurrentLine(LineNumber n) override;
    void rebuildListing(std::string_view text) override;
    void addOutput(std::string_view number) override;
    std::int32_t requestInput() override;
    void showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult) override;
    void showNormalEnd() override;

private:
    MachineState& machine_;
    std::string_view editorText_;
    platform::Dialog* dialog_ = nullptr;
    ListingLines listing_;
    // The listing line this step has selected, while the listing still
    // shows it selected; -1 when none.
    LineNumber selectedInStep_ = -1;
    std::int32_t outputCount_ = 0;
};

// Resets `machine` with the editor's text and runs the dialog modally over
// `owner` until the user closes it. The machine outlives the dialog; the
// dialog only borrows it.
void runProgram(platform::WindowRef owner, std::string_view editorText, MachineState& machine);

}  // namespace tavlo::runwin
