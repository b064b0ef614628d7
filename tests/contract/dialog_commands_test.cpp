// The command rules of dialogs: a push button sends its id when clicked or
// when Space is pressed on it, Enter the OK command and Escape or a close
// request the cancel command, wherever the focus is (also on a push button
// that Tab reached), and nothing but the procedure's end() closes a dialog.
#include <string>
#include <vector>

#include "contract_test.h"
#include "message_box.h"
#include "templates.h"

namespace tavlo::contract {
namespace {

using platform::Dialog;
using platform::runModalDialog;
using resources::ControlKind;
using resources::kCancelCommand;
using resources::kOkCommand;

constexpr int kButton = 1000;
constexpr int kEndButton = 1003;
constexpr int kList = 1001;
constexpr int kEdit = 1013;

constexpr resources::ControlTemplate kControls[] = {
    {kButton, ControlKind::PushButton, "押す", {5, 5, 40, 14}, resources::TabStop},
    {kEndButton, ControlKind::PushButton, "終わる", {50, 5, 40, 14}, resources::TabStop},
    {kList, ControlKind::ListBox, "", {5, 25, 80, 40}, resources::TabStop | resources::Border},
    {kEdit, ControlKind::Edit, "", {5, 70, 80, 14}, resources::TabStop | resources::Border},
};
// Both templates share their controls and differ in the flag before them, systemMenu, which
// decides whether a close box is expected.
constexpr resources::DialogTemplate kTemplate{"COMMAND_DIALOG", "命令", 100, 90, "ＭＳ Ｐゴシック", 9, true, kControls};
constexpr resources::DialogTemplate kNoCloseBox{"NO_CLOSE_BOX", "閉じない", 100, 90, "ＭＳ Ｐゴシック", 9, false,
                                                kControls};

// One control of each kind in the template, since Enter and Escape must send the same commands
// from a button, a list and an edit box.
constexpr int kFocusable[] = {kButton, kList, kEdit};

class DialogCommands : public ContractTest {};

TEST_F(DialogCommands, EveryUserActionBecomesItsCommandAndOnlyEndCloses)
{
    for (const resources::DialogTemplate* dialogTemplate : {&kTemplate, &kNoCloseBox}) {
        SCOPED_TRACE(std::string(dialogTemplate->name));
        Procedure procedure;
        // 42 is not the button's id, so a dialog that returned the command it heard, and not the
        // result given to end(), would fail.
        procedure.onCommand = endOn(kEndButton, 42);
        std::vector<int> expected;
        // Set up before runModalDialog, which does not return until the dialog has ended; the
        // steps run while that call is in progress, and `expected` grows beside them.
        user->whenDialogShown([&](WindowRef d) {
            EXPECT_EQ(user->hasCloseBox(d), dialogTemplate->systemMenu);
            user->click(d, kButton);
            expected.push_back(kButton);
            for (int id : kFocusable) {
                SCOPED_TRACE(id);
                user->focus(d, id);
                ASSERT_EQ(user->focusedControl(d), id);
                user->pressEnter(d);
                user->pressEscape(d);
                expected.insert(expected.end(), {kOkCommand, kCancelCommand});
            }
            // The loop left the focus in the edit box, and Space acts on the focused control. The
            // Enter after it must send the OK command although a push button has the focus.
            user->focus(d, kButton);
            user->press(d, Key::Space);
            expected.push_back(kButton);
            user->pressEnter(d);
            expected.push_back(kOkCommand);
            user->requestClose(d);
            expected.push_back(kCancelCommand);
            // Four cancel commands have been heard by now, three from Escape and one from the
            // close request, and endOn answered none of them.
            EXPECT_TRUE(user->isShown(d));
            // Enter in the edit box is a command, not text.
            EXPECT_EQ(procedure.dialog->itemText(kEdit), "");
            user->click(d, kEndButton);
            expected.push_back(kEndButton);
        });
        EXPECT_EQ(runModalDialog(*dialogTemplate, WindowRef(), procedure), 42);
        // Eleven commands in order: the click, two for each of the three focused controls, then
        // Space, Enter, the close request and the end button. A command sent twice would show
        // here.
        EXPECT_EQ(procedure.commands, expected);
    }
}

TEST_F(DialogCommands, ADialogEndsWithWhateverResultItsProcedureGivesOnAnyCommand)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below capture nothing and get the driver as an
        // argument.
        void (*act)(Driver& user, WindowRef dialog);
        int command;
        int result;
    };
    // Escape and the close request send the same command but end with 2 and -3, so the result has
    // to come from the procedure; -3 also shows that a negative one gets through.
    const Case cases[] = {
        {"a click", [](Driver& u, WindowRef d) { u.click(d, kButton); }, kButton, 7},
        {"Enter", [](Driver& u, WindowRef d) { u.pressEnter(d); }, kOkCommand, 1},
        {"Escape", [](Driver& u, WindowRef d) { u.pressEscape(d); }, kCancelCommand, 2},
        {"a close request", [](Driver& u, WindowRef d) { u.requestClose(d); }, kCancelCommand, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Procedure procedure;
        procedure.onCommand = endOn(c.command, c.result);
        user->whenDialogShown([&](WindowRef d) { c.act(*user, d); });
        EXPECT_EQ(runModalDialog(kTemplate, WindowRef(), procedure), c.result);
        EXPECT_EQ(procedure.commands, std::vector<int>{c.command});
    }
}

TEST_F(DialogCommands, DialogsAndMessageBoxesOpenedFromACommandAreOwnedByTheDialogAndEndFirst)
{
    Procedure inner;
    inner.onCommand = endOn(kOkCommand, 5);
    Procedure outer;
    int innerResult = 0;
    // Both calls block inside the outer dialog's command: the inner dialog opens only once the box
    // is answered, and innerResult is set only once the inner dialog has ended.
    outer.onCommand = [&](Dialog& d, int id) {
        if (id == kButton) {
            platform::showMessageBox(d.window(), "中の箱", "題");
            innerResult = runModalDialog(kNoCloseBox, d.window(), inner);
        }
        if (id == kCancelCommand) {
            d.end(kCancelCommand);
        }
    };
    WindowRef outerWindow;
    // The first of two handlers for shown dialogs: this one serves the outer dialog, the one after
    // the message box serves the inner. It fills outerWindow, which the later two compare with.
    user->whenDialogShown([&](WindowRef d) {
        outerWindow = d;
        EXPECT_TRUE(user->sameWindow(outer.dialog->window(), d));
        user->click(d, kButton);
        // The click returns after the whole command has run, so the inner dialog's 5 is already
        // here.
        EXPECT_EQ(innerResult, 5);
        EXPECT_TRUE(user->isShown(d));
        user->pressEscape(d);
    });
    user->answerMessageBox([&](const MessageBoxSeen& box) {
        EXPECT_EQ(box.text, "中の箱");
        EXPECT_TRUE(user->sameWindow(box.owner, outerWindow));
    });
    user->whenDialogShown([&](WindowRef d) {
        EXPECT_TRUE(user->sameWindow(user->ownerOf(d), outerWindow));
        EXPECT_EQ(user->caption(d), "閉じない");
        // Two cancel commands that `inner` ignores, for it ends on the OK command alone; the Enter
        // below closes it.
        user->requestClose(d);
        user->pressEscape(d);
        EXPECT_TRUE(user->isShown(d));
        user->pressEnter(d);
    });
    EXPECT_EQ(runModalDialog(kTemplate, WindowRef(), outer), kCancelCommand);
    EXPECT_EQ(inner.commands, (std::vector<int>{kCancelCommand, kCancelCommand, kOkCommand}));
    // The inner dialog's three commands went to its own procedure and left no trace here.
    EXPECT_EQ(outer.commands, (std::vector<int>{kButton, kCancelCommand}));
}

}  // namespace
}  // namespace tavlo::contract
