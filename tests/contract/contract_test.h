// What every platform test starts from: a fresh driver, and a dialog
// procedure that each test fills with only what its dialog does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "dialog.h"
#include "driver.h"
#include "templates.h"

namespace tavlo::contract {

class Procedure : public platform::DialogProcedure {
public:
    std::function<void(platform::Dialog&)> onInitialize;
    std::function<void(platform::Dialog&, int id)> onCommand;
    // Every command heard, in order.
    std::vector<int> commands;
    // The dialog's handle, from its initialisation on.
    platform::Dialog* dialog = nullptr;

    void initialize(platform::Dialog& d) override
    {
        dialog = &d;
        if (onInitialize) {
            onInitialize(d);
        }
    }
    void command(platform::Dialog& d, int id) override
    {
        commands.push_back(id);
        if (onCommand) {
            onCommand(d, id);
        }
    }
};

// Ends the dialog with `result` when it hears `id`.
inline std::function<void(platform::Dialog&, int)> endOn(int id, int result)
{
    return [id, result](platform::Dialog& d, int heard) {
        if (heard == id) {
            d.end(result);
        }
    };
}

class ContractTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(user->allAnswered()) << "a dialog or message box did not come up"; }

    // Runs the dialog modally, does `act` in it, and then ends it as its
    // procedure ends it on Escape.
    void runAndAct(const resources::DialogTemplate& dialogTemplate, Procedure& procedure,
                   const std::function<void(WindowRef dialog)>& act)
    {
        procedure.onCommand = endOn(resources::kCancelCommand, resources::kCancelCommand);
        user->whenDialogShown([&](WindowRef d) {
            act(d);
            user->pressEscape(d);
        });
        EXPECT_EQ(platform::runModalDialog(dialogTemplate, WindowRef(), procedure), resources::kCancelCommand);
    }

    std::unique_ptr<Driver> user = makeDriver();
};

}  // namespace tavlo::contract
