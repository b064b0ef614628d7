#include "run_dialog.h"

#include "data_input.h"
#include "decimal.h"
#include "dialog.h"
#include "dialogs.h"
#include "listing.h"
#include "message_box.h"

namespace tavlo::runwin {

namespace {

namespace ids = resources::run_dialog;

constexpr std::string_view kErrorText = "エラーが発生しました。";
constexpr std::string_view kErrorCaption = "プログラムが異常です。";
constexpr std::string_view kNormalEndText = "正常終了しました。";

// The dialog's procedure, and the view the machine's steps report to.
class RunDialog final : public platform::DialogProcedure, public RunView {
public:
    RunDialog(MachineState& machine, std::string_view editorText) : machine_(machine), editorText_(editorText) {}

    void initialize(platform::Dialog& dialog) override
    {
        dialog_ = &dialog;
        resetMachine(machine_, editorText_);
        outputCount_ = 0;
        rebuildListing(machine_.text.view());
    }

    void command(platform::Dialog& dialog, int id) override
    {
        dialog_ = &dialog;
        if (id == ids::kStepButton) {
            if (executeStep(machine_, *this) == StepResult::Failed) {
                platform::showMessageBox(dialog.window(), kErrorText, kErrorCaption);
            }
        } else if (id == resources::kCancelCommand) {
            dialog.end(resources::kCancelCommand);
        }
    }

    void selectListingLine(LineNumber n) override { dialog_->selectListItem(ids::kListing, n); }

    void showCurrentLine(LineNumber n) override { dialog_->setItemText(ids::kCurrentLine, Decimal(n).view()); }

    void rebuildListing(std::string_view text) override
    {
        dialog_->clearList(ids::kListing);
        ListingItems items(text);
        while (items.next()) {
            dialog_->insertListItem(ids::kListing, items.lineNumber(), items.item());
        }
    }

    // Outputs are appended in execution order, and the newest is kept in view.
    void addOutput(std::string_view number) override
    {
        dialog_->insertListItem(ids::kOutputList, outputCount_, number);
        dialog_->showListItem(ids::kOutputList, outputCount_);
        ++outputCount_;
    }

    std::int32_t requestInput() override { return requestNumber(dialog_->window()); }

    void showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult) override
    {
        dialog_->setItemText(ids::kRegisterA, Decimal(a).view());
        dialog_->setItemText(ids::kRegisterR, Decimal(r).view());
        dialog_->setItemText(ids::kRegisterU, Decimal(u).view());
        dialog_->setItemText(ids::kLastResult, Decimal(lastResult).view());
    }

    void showNormalEnd() override
    {
        dialog_->setItemText(ids::kStepButton, kNormalEndText);
        dialog_->enableItem(ids::kStepButton, false);
    }

private:
    MachineState& machine_;
    std::string_view editorText_;
    platform::Dialog* dialog_ = nullptr;
    std::int32_t outputCount_ = 0;
};

}  // namespace

void runProgram(platform::WindowRef owner, std::string_view editorText, MachineState& machine)
{
    RunDialog dialog(machine, editorText);
    platform::runModalDialog(resources::kProgramRun, owner, dialog);
}

}  // namespace tavlo::runwin
