// The controls of a dialog: where the keyboard focus starts and how Tab and
// the other keys move it, the texts they show and are given, what an edit
// box takes from the keyboard, and disabled buttons, also one disabled under
// the focus.
#include <span>
#include <string>
#include <vector>

#include "contract_test.h"
#include "templates.h"

namespace tavlo::contract {
namespace {

using resources::ControlKind;
using resources::ControlTemplate;
using resources::DialogTemplate;
using resources::kUnaddressed;

constexpr int kButton = 1000;
constexpr int kList = 1001;
constexpr int kValue = 1007;
constexpr int kEdit = 1013;
constexpr int kSecondEdit = 1014;
constexpr int kNextButton = 1015;

// Puts the same frame round each test's controls. They come as a span, which owns nothing, so the
// arrays handed in are constants at namespace scope that outlive the dialogs.
constexpr DialogTemplate dialogOf(std::span<const ControlTemplate> controls)
{
    return {"CONTROLS_DIALOG", "プログラム実行", 120, 100, "ＭＳ Ｐゴシック", 9, true, controls};
}

class DialogControls : public ContractTest {};

// A button and a list, both tab stops, come before the edit boxes, so a focus on kEdit shows that
// an edit box wins over earlier tab stops, and the first edit box over the second.
constexpr ControlTemplate kEditsAfterOthers[] = {
    {kUnaddressed, ControlKind::Static, "データ", {5, 5, 40, 8}, 0},
    {kButton, ControlKind::PushButton, "OK", {5, 15, 40, 14}, resources::TabStop},
    {kList, ControlKind::ListBox, "", {5, 30, 80, 30}, resources::TabStop | resources::Border},
    {kEdit, ControlKind::Edit, "", {5, 62, 80, 14}, resources::TabStop | resources::Border},
    {kSecondEdit, ControlKind::Edit, "", {5, 80, 80, 14}, resources::TabStop | resources::Border},
};
// The button comes before the list but has no TabStop flag, so the starting focus must pass it
// over and land on the list.
constexpr ControlTemplate kNoEdit[] = {
    {kUnaddressed, ControlKind::GroupBox, "現在の状態", {2, 2, 110, 60}, 0},
    {kValue, ControlKind::Static, "0", {5, 5, 40, 8}, 0},
    {kButton, ControlKind::PushButton, "押せない", {5, 15, 40, 14}, 0},
    {kList, ControlKind::ListBox, "", {5, 30, 80, 30}, resources::TabStop | resources::Border},
    {kNextButton, ControlKind::PushButton, "次", {5, 65, 40, 14}, resources::TabStop},
};

TEST_F(DialogControls, TheFocusStartsInTheFirstEditBoxElseOnTheFirstTabStop)
{
    struct Case {
        const char* what;
        DialogTemplate dialogTemplate;
        int focused;
    };
    const Case cases[] = {
        {"edit boxes after other tab stops", dialogOf(kEditsAfterOthers), kEdit},
        {"no edit box", dialogOf(kNoEdit), kList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Procedure procedure;
        runAndAct(c.dialogTemplate, procedure, [&](WindowRef d) { EXPECT_EQ(user->focusedControl(d), c.focused); });
    }
}

// Three tab stops in the order button, list, next button, and no edit box, so the focus starts on
// kButton.
constexpr ControlTemplate kButtonsAroundAList[] = {
    {kUnaddressed, ControlKind::Static, "ラベル", {5, 5, 40, 8}, 0},
    {kButton, ControlKind::PushButton, "次の処理 >>", {5, 15, 60, 14}, resources::TabStop},
    {kList, ControlKind::ListBox, "", {5, 30, 80, 30}, resources::TabStop | resources::Border},
    {kNextButton, ControlKind::PushButton, "次", {5, 65, 40, 14}, resources::TabStop},
};

TEST_F(DialogControls, TabAndShiftTabGoRoundTheEnabledTabStopsAndOtherKeysLeaveTheFocus)
{
    // `keys` and `focused` run side by side: each entry of `focused` is the control expected to
    // have the focus after the key at the same place. With kNextButton disabled, Tab goes to the
    // list, a second Tab wraps to kButton, and Shift+Tab returns to the list.
    struct Case {
        const char* what;
        std::vector<int> disabled;
        std::vector<Key> keys;
        std::vector<int> focused;
    };
    const Case cases[] = {
        {"Tab", {}, {Key::Tab, Key::Tab, Key::Tab}, {kList, kNextButton, kButton}},
        {"Shift+Tab", {}, {Key::ShiftTab, Key::ShiftTab, Key::ShiftTab}, {kNextButton, kList, kButton}},
        {"past a disabled button", {kNextButton}, {Key::Tab, Key::Tab, Key::ShiftTab}, {kList, kButton, kList}},
        // Arrows on a push button neither move the focus nor press it.
        {"arrows on a button", {}, {Key::Down, Key::Up, Key::Tab, Key::Tab, Key::Up},
         {kButton, kButton, kList, kNextButton, kNextButton}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Procedure procedure;
        runAndAct(dialogOf(kButtonsAroundAList), procedure, [&](WindowRef d) {
            // Buttons can be disabled only here, once the dialog is up, because the procedure gets
            // its dialog pointer at initialisation.
            for (int id : c.disabled) {
                procedure.dialog->enableItem(id, false);
            }
            ASSERT_EQ(user->focusedControl(d), kButton);
            std::vector<int> focused;
            for (Key key : c.keys) {
                user->press(d, key);
                // A dialog without a focused control is recorded as 0, which matches none of the
                // expected ids and so fails the comparison.
                focused.push_back(user->focusedControl(d).value_or(0));
            }
            EXPECT_EQ(focused, c.focused);
        });
        // runAndAct closes the dialog with Escape, which accounts for the one command; a Tab or an
        // arrow that pressed a button would add another.
        EXPECT_TRUE(procedure.commands.size() == 1 && procedure.commands.front() == resources::kCancelCommand)
            << "no command but the closing Escape";
    }
}

// The focused button that its own press disables (as a run's end disables
// the step button) hands the focus to the next tab stop, so that Tab and
// Escape keep working.
TEST_F(DialogControls, AFocusedButtonThatIsDisabledHandsTheFocusToTheNextTabStop)
{
    struct Case {
        const char* what;
        void (*press)(Driver& user, WindowRef dialog);
    };
    const Case cases[] = {
        {"Space", [](Driver& u, WindowRef d) { u.press(d, Key::Space); }},
        {"a click", [](Driver& u, WindowRef d) { u.click(d, kButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Procedure procedure;
        // This test runs the dialog itself because runAndAct would replace onCommand with its own
        // handler, and the button has to be disabled from within the command it sent.
        procedure.onCommand = [](platform::Dialog& dialog, int id) {
            if (id == kButton) {
                dialog.setItemText(kButton, "正常終了しました。");
                dialog.enableItem(kButton, false);
            }
            if (id == resources::kCancelCommand) {
                dialog.end(resources::kCancelCommand);
            }
        };
        user->whenDialogShown([&](WindowRef d) {
            ASSERT_EQ(user->focusedControl(d), kButton);
            c.press(*user, d);
            EXPECT_FALSE(user->isEnabled(d, kButton));
            // The list follows kButton in the tab order. From here Tab goes to kNextButton and
            // then back to the list, as the disabled kButton has dropped out of the round.
            EXPECT_EQ(user->focusedControl(d), kList);
            user->press(d, Key::Tab);
            EXPECT_EQ(user->focusedControl(d), kNextButton);
            user->press(d, Key::Tab);
            EXPECT_EQ(user->focusedControl(d), kList);
            user->pressEscape(d);
        });
        EXPECT_EQ(platform::runModalDialog(dialogOf(kButtonsAroundAList), WindowRef(), procedure),
                  resources::kCancelCommand);
        // One press gives one command, even though the button is disabled while that command is
        // still being handled.
        EXPECT_EQ(procedure.commands, (std::vector<int>{kButton, resources::kCancelCommand}));
    }
}

constexpr ControlTemplate kTexts[] = {
    {kUnaddressed, ControlKind::Static, "Aレジスタ ：", {5, 5, 40, 8}, 0},
    {kValue, ControlKind::Static, "0", {50, 5, 30, 9}, 0},
    {kButton, ControlKind::PushButton, "次の処理 >>", {5, 20, 60, 14}, resources::TabStop},
    {kEdit, ControlKind::Edit, "", {5, 40, 80, 14}, resources::TabStop | resources::Border},
};

TEST_F(DialogControls, ControlsShowTheirTemplateTextsAndTheTextsTheyAreGiven)
{
    struct Change {
        int id;
        const char* text;
    };
    // The first text is the smallest 32-bit number, the longest a register can show. The second
    // must appear character for character, not be taken as markup. The last empties the edit box
    // that the one before it filled.
    const Change changes[] = {
        {kValue, "-2147483648"},
        {kValue, "<b>0</b> & 1"},
        {kButton, "正常終了しました。"},
        {kEdit, "データ"},
        {kEdit, ""},
    };
    Procedure procedure;
    runAndAct(dialogOf(kTexts), procedure, [&](WindowRef d) {
        platform::Dialog& dialog = *procedure.dialog;
        EXPECT_EQ(user->caption(d), "プログラム実行");
        // Before anything is changed, the text the dialog reports must agree with the text on the
        // screen for all three kinds of control.
        for (int id : {kValue, kButton, kEdit}) {
            EXPECT_EQ(dialog.itemText(id), user->shownText(d, id));
        }
        EXPECT_EQ(user->shownText(d, kValue), "0");
        EXPECT_EQ(user->shownText(d, kButton), "次の処理 >>");
        for (const Change& c : changes) {
            SCOPED_TRACE(c.text);
            dialog.setItemText(c.id, c.text);
            EXPECT_EQ(user->shownText(d, c.id), c.text);
            EXPECT_EQ(dialog.itemText(c.id), c.text);
        }
    });
}

TEST_F(DialogControls, ALimitedEditBoxTakesTheFirstCharactersTyped)
{
    struct Case {
        const char* typed;
        const char* kept;
    };
    // The limit counts characters and not bytes: of ten kana the first eight stay, though each
    // takes three bytes in UTF-8. A minus sign counts too, so "-123456789" keeps only seven
    // digits.
    const Case cases[] = {
        {"12ab", "12ab"},
        {"12345678", "12345678"},
        {"123456789", "12345678"},
        {"-123456789", "-1234567"},
        {"あいうえおかきくけこ", "あいうえおかきく"},
    };
    constexpr int kLimit = 8;
    const std::string unlimited = "1234567890abcdefghijあいうえおかきくけこ";
    Procedure procedure;
    // The limit is set at initialisation, before anything is typed; runAndAct replaces onCommand
    // only and leaves this handler in place.
    procedure.onInitialize = [](platform::Dialog& d) { d.limitText(kEdit, kLimit); };
    runAndAct(dialogOf(kEditsAfterOthers), procedure, [&](WindowRef d) {
        platform::Dialog& dialog = *procedure.dialog;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // Emptied so that each case starts with all eight characters free.
            dialog.setItemText(kEdit, "");
            user->type(d, kEdit, c.typed);
            EXPECT_EQ(dialog.itemText(kEdit), c.kept);
            EXPECT_EQ(user->shownText(d, kEdit), c.kept);
        }
        // The second edit box was given no limit and keeps all thirty characters, so a limit holds
        // for one control and not for the whole dialog.
        user->type(d, kSecondEdit, unlimited);
        EXPECT_EQ(dialog.itemText(kSecondEdit), unlimited);
    });
}

TEST_F(DialogControls, ADisabledButtonSendsNothingUntilEnabledAgain)
{
    Procedure procedure;
    runAndAct(dialogOf(kTexts), procedure, [&](WindowRef d) {
        platform::Dialog& dialog = *procedure.dialog;
        EXPECT_TRUE(user->isEnabled(d, kButton));
        dialog.enableItem(kButton, false);
        EXPECT_FALSE(user->isEnabled(d, kButton));
        user->click(d, kButton);
        // The procedure records a command before it calls any handler, so an empty list means that
        // the click sent nothing at all.
        EXPECT_TRUE(procedure.commands.empty());
        dialog.enableItem(kButton, true);
        user->click(d, kButton);
        // Exactly one entry: the click made while the button was disabled was dropped, not held
        // back until it was enabled. The Escape from runAndAct comes only after this check.
        EXPECT_EQ(procedure.commands, std::vector<int>{kButton});
    });
}

}  // namespace
}  // namespace tavlo::contract
