#include "run_dialog.h"

#include <string>
#include <vector>

#include "data_input.h"
#include "decimal.h"
#include "dialog.h"
#include "dialogs.h"
#include "message_box.h"

namespace tavlo::runwin {

namespace {

namespace ids = resources::run_dialog;

constexpr std::string_view kErrorText = "エラーが発生しました。";
constexpr std::string_view kErrorCaption = "プログラムが異常です。";
constexpr std::string_view kNormalEndText = "正常終了しました。";

}  // namespace

void RunDialog::initialize(platform::Dialog& dialog)
{
    dialog_ = &dialog;
    // The reset comes before the listing is filled, because the listing is made from the machine's
    // text and not from the editor's.
    resetMachine(machine_, editorText_);
    outputCount_ = 0;
    rebuildListing(machine_.text.view());
}

void RunDialog::command(platform::Dialog& dialog, int id)
{
    if (id == ids::kStepButton) {
        selectedInStep_ = -1;
        if (executeStep(machine_, *this) == StepResult::Failed) {
            platform::showMessageBox(dialog.window(), kErrorText, kErrorCaption);
        }
    } else if (id == resources::kCancelCommand) {
        dialog.end(resources::kCancelCommand);
    }
}

// A store selects its line again after changing the listing, for a listing
// filled anew has lost its selection. Where only items were replaced the
// line is still selected and in view, as the step left it a moment ago, and
// selecting it again would only cost the list a second scroll and repaint.
void RunDialog::selectListingLine(LineNumber n)
{
    if (n == selectedInStep_) {
        return;
    }
    selectedInStep_ = n;
    dialog_->selectListItem(ids::kListing, n);
}

void RunDialog::showCurrentLine(LineNumber n) { dialog_->setItemText(ids::kCurrentLine, Decimal(n).view()); }

// A store changes one line of thousands: only the items that differ are
// formatted and replaced, so the list keeps every other item, its selection
// and its scroll position. Only a change of line breaks, which renumbers the
// lines after it, and the first listing fill the whole list.
void RunDialog::rebuildListing(std::string_view text)
{
    const ListingChange change = listing_.update(text);
    const std::vector<std::string>& items = listing_.items();
    if (change.renumbered) {
        dialog_->replaceListItems(ids::kListing, items);
        selectedInStep_ = -1;
        return;
    }
    for (std::size_t n = change.first; n < change.first + change.count; ++n) {
        dialog_->replaceListItem(ids::kListing, static_cast<int>(n), items[n]);
    }
}

// Outputs are appended in execution order, and the newest is kept in view.
void RunDialog::addOutput(std::string_view number)
{
    // The count doubles as the index of the new item: the first output goes in at 0, the second at
    // 1. It rises only after both calls have used it.
    dialog_->insertListItem(ids::kOutputList, outputCount_, number);
    dialog_->showListItem(ids::kOutputList, outputCount_);
    ++outputCount_;
}

std::int32_t RunDialog::requestInput() { return requestNumber(dialog_->window()); }

void RunDialog::showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult)
{
    dialog_->setItemText(ids::kRegisterA, Decimal(a).view());
    dialog_->setItemText(ids::kRegisterR, Decimal(r).view());
    dialog_->setItemText(ids::kRegisterU, Decimal(u).view());
    dialog_->setItemText(ids::kLastResult, Decimal(lastResult).view());
}

void RunDialog::showNormalEnd()
{
    dialog_->setItemText(ids::kStepButton, kNormalEndText);
    // With the button disabled no further step can be asked for, while the cancel command still
    // closes the dialog.
    dialog_->enableItem(ids::kStepButton, false);
}

void runProgram(platform::WindowRef owner, std::string_view editorText, MachineState& machine)
{
    // The dialog keeps a reference and a view, so the machine and the editor's text must both stay
    // alive until the modal call returns.
    RunDialog dialog(machine, editorText);
    platform::runModalDialog(resources::kProgramRun, owner, dialog);
}

}  // namespace tavlo::runwin
