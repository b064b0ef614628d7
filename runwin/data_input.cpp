#include "data_input.h"

#include <string>

#include "dialog.h"
#include "dialogs.h"
#include "program_text.h"
#include "run_view.h"

namespace tavlo::runwin {

namespace {

namespace ids = resources::input_dialog;

// The number accepted by the last completed input; it lives for the whole
// process, as the dialog's value did.
std::int32_t inputValue = 0;

class DataInputProcedure final : public platform::DialogProcedure {
public:
    void initialize(platform::Dialog& dialog) override { dialog.limitText(ids::kNumberBox, kInputCharacters); }

    void command(platform::Dialog& dialog, int id) override
    {
        // Only OK (the button or Enter) can end the dialog, and only with
        // something in the box; the cancel command and a close request are
        // ignored, so `get` always obtains a number.
        if (id != resources::kOkCommand) {
            return;
        }
        const std::string text = dialog.itemText(ids::kNumberBox);
        if (text.empty()) {
            return;
        }
        inputValue = parseNumber(text);
        dialog.end(resources::kOkCommand);
    }
};

}  // namespace

std::int32_t requestNumber(platform::WindowRef owner)
{
    DataInputProcedure procedure;
    platform::runModalDialog(resources::kDataInput, owner, procedure);
    return inputValue;
}

}  // namespace tavlo::runwin
