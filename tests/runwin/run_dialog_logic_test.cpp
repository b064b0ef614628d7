// The run dialog's behaviour with no toolkit behind it: the fake backend
// keeps the controls' state and plays the user from a script, so every test
// reads exactly what the dialog asked of its controls and of the boxes it
// opened.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "fake_platform.h"
#include "run_dialog.h"

namespace tavlo {
namespace {

namespace ids = resources::run_dialog;
using fake::DialogState;

// A test queues what the user will do, as a chain of clicks, keys and checks for a dialog plus one
// answer per message box, and then calls run, which plays it and returns once the run dialog has
// closed. Windows take their scripts in the order they open, so an input dialog's script is queued
// after that of the run dialog that opens it. Checks inside a script see the controls as they
// stand at that point. Registers, message boxes and the call log are read after run returns.
constexpr std::string_view kRun = "IDD_PROGRAM_RUN";
constexpr std::string_view kInput = "IDD_DATA_INPUT";
constexpr int kNumberBox = resources::input_dialog::kNumberBox;

// The four value fields and the current line, as one line for comparisons.
std::string fields(const DialogState& d)
{
    return "a=" + d.control(ids::kRegisterA).text + " r=" + d.control(ids::kRegisterR).text +
           " u=" + d.control(ids::kRegisterU).text + " line=" + d.control(ids::kCurrentLine).text +
           " last=" + d.control(ids::kLastResult).text;
}

const std::vector<std::string>& listing(const DialogState& d) { return d.control(ids::kListing).items; }

class RunDialogLogicTest : public ::testing::Test {
protected:
    // Scripts, window records and the call log live in the fake backend, outside the fixture, so
    // they must be cleared before a test queues its own.
    void SetUp() override { fake::reset(); }
    // A leftover answer means that a window never opened, and the checks in that window's script
    // could not report it because they never ran.
    void TearDown() override { EXPECT_EQ(fake::unusedAnswers(), 0u) << "a scripted window never opened"; }

    // Runs the program over an owner window of the test's own.
    void run(const std::string& program) { runwin::runProgram(platform::WindowRef(&owner_), program, machine_); }

    platform::NativeWindow owner_{"owner"};
    // Held by the fixture, so registers and program counter can still be read after the dialog has
    // closed.
    MachineState machine_;
};

TEST_F(RunDialogLogicTest, ListsEveryLineAtTheStartWithNothingSelectedAndTheProgramBytesKept)
{
    // An item is the line number in four digits, a space and the line's text. A break at the very
    // end opens one more line, so "inc a\nhalt\n" gives three items, and an empty program still
    // gives one.
    const struct {
        const char* name;
        std::string program;
        std::vector<std::string> items;
    } cases[] = {
        {"typical", "loda 0003\r\nadd 0004\r\nhalt\r\n5\r\n7",
         {"0000 loda 0003", "0001 add 0004", "0002 halt", "0003 5", "0004 7"}},
        {"empty", "", {"0000 "}},
        {"line feeds only", "inc a\nhalt\n", {"0000 inc a", "0001 halt", "0002 "}},
        {"code page 932 comment", "put a  \x8f\x6f\x97\xcd\r\nhalt", {"0000 put a  \x8f\x6f\x97\xcd", "0001 halt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::whenDialog(kRun)
            .check([&c](const DialogState& d) {
                EXPECT_EQ(d.caption, "プログラム実行");
                EXPECT_EQ(d.owner, "owner");
                EXPECT_EQ(listing(d), c.items);
                // -1 stands for no selection: no line is highlighted before the first successful
                // step, although the line field already shows 0.
                EXPECT_EQ(d.control(ids::kListing).selected, -1);
                EXPECT_EQ(d.control(ids::kOutputList).items, std::vector<std::string>());
                EXPECT_EQ(fields(d), "a=0 r=0 u=0 line=0 last=0");
            })
            .escape();
        run(c.program);
        ASSERT_FALSE(fake::closedDialogs().empty());
        EXPECT_EQ(fake::closedDialogs().back().result, resources::kCancelCommand);
    }
}

TEST_F(RunDialogLogicTest, EachStepShowsTheValuesAndSelectsTheLineUntilTheNormalEnd)
{
    fake::whenDialog(kRun)
        .click(ids::kStepButton)
        .check([](const DialogState& d) {
            EXPECT_EQ(fields(d), "a=5 r=0 u=0 line=0 last=0");
            EXPECT_EQ(d.control(ids::kListing).selected, 0);
        })
        .click(ids::kStepButton)
        .check([](const DialogState& d) {
            EXPECT_EQ(fields(d), "a=12 r=0 u=0 line=1 last=12");
            EXPECT_EQ(d.control(ids::kListing).selected, 1);
        })
        .click(ids::kStepButton)
        .check([](const DialogState& d) {
            EXPECT_EQ(fields(d), "a=12 r=0 u=0 line=2 last=12");
            // The normal end is told on the button itself, without a message box, and the disabled
            // button is what stops further steps.
            EXPECT_EQ(d.control(ids::kStepButton).text, "正常終了しました。");
            EXPECT_FALSE(d.control(ids::kStepButton).enabled);
        })
        .click(ids::kStepButton)  // disabled now: no step
        .check([](const DialogState& d) { EXPECT_EQ(fields(d), "a=12 r=0 u=0 line=2 last=12"); })
        .escape();
    run("loda 0003\r\nadd 0004\r\nhalt\r\n5\r\n7");
    EXPECT_EQ(machine_.programCounter, 2);
    EXPECT_TRUE(fake::messageBoxes().empty());
}

TEST_F(RunDialogLogicTest, AStoreReplacesTheChangedItemAndKeepsTheCurrentLineSelected)
{
    // The reference leads to the queued script, so loops can add presses to it before run plays
    // them.
    auto& script = fake::whenDialog(kRun);
    for (int press = 0; press < 3; ++press) {
        script.click(ids::kStepButton);
    }
    // The third step stored into line 9: that item was replaced, and line
    // 2 stayed selected.
    script.check([](const DialogState& d) {
        EXPECT_EQ(listing(d).size(), 12u);
        EXPECT_EQ(listing(d).at(9), "0009 5");
        EXPECT_EQ(d.control(ids::kListing).selected, 2);
    });
    for (int press = 3; press < 23; ++press) {
        script.click(ids::kStepButton);
    }
    script
        .check([](const DialogState& d) {
            EXPECT_EQ(d.control(ids::kOutputList).items, std::vector<std::string>({"15"}));
            EXPECT_EQ(listing(d).at(9), "0009 15");
            EXPECT_EQ(listing(d).at(11), "0011 0");
            EXPECT_FALSE(d.control(ids::kStepButton).enabled);
        })
        .close();
    run("loda 0009\r\nadd 0010\r\nstra 0009\r\nlodu 0011\r\ndec u\r\nstru 0011\r\njgt 0000\r\nput a\r\nhalt\r\n0\r\n5\r\n3");
    // The listing was filled once, when the dialog opened; after that each
    // store replaced only the line it changed, three times each (line 11
    // last went from 1 to 0).
    const std::string listingId = std::to_string(ids::kListing);
    // The bracket matters in these searches: "replaceListItem(" does not occur in
    // "replaceListItems(", so the first fill is not counted among the single replacements.
    EXPECT_EQ(fake::logLines("replaceListItems(" + listingId + ",").size(), 1u);
    EXPECT_EQ(fake::logLines("replaceListItem(" + listingId + ", 9)").size(), 3u);
    EXPECT_EQ(fake::logLines("replaceListItem(" + listingId + ", 11)").size(), 3u);
    EXPECT_EQ(fake::logLines("replaceListItem(").size(), 6u);
    // The stored line's item was replaced in place, so its step's line,
    // still selected, was not selected a second time: one selection a step.
    EXPECT_EQ(fake::logLines("selectListItem(" + listingId + ",").size(), 23u);
}

TEST_F(RunDialogLogicTest, OutputsAreAppendedInOrderAndTheNewestIsShown)
{
    // inc, put and jmp make one output in three steps, so 90 presses give the numbers 1 to 30.
    auto& script = fake::whenDialog(kRun);
    for (int press = 0; press < 90; ++press) {
        script.click(ids::kStepButton);
    }
    script
        .check([](const DialogState& d) {
            const fake::Control& outputs = d.control(ids::kOutputList);
            // Asserted because the loop below indexes 30 items.
            ASSERT_EQ(outputs.items.size(), 30u);
            for (int i = 0; i < 30; ++i) {
                EXPECT_EQ(outputs.items[static_cast<std::size_t>(i)], std::to_string(i + 1));
            }
            EXPECT_EQ(outputs.shown, 29);
        })
        .escape();
    run("inc a\r\nput a\r\njmp 0000");
}

TEST_F(RunDialogLogicTest, AFailedStepShowsTheErrorBoxOverTheDialogAndChangesNothing)
{
    const struct {
        const char* name;
        std::string program;
        int presses;
        int boxes;
        std::string fieldsAfter;
        int selectedAfter;
    } cases[] = {
        {"empty program", "", 1, 1, "a=0 r=0 u=0 line=0 last=0", -1},
        {"data on line 0", "5\r\nhalt", 2, 2, "a=0 r=0 u=0 line=0 last=0", -1},
        {"off the end", "inc a\r\n", 3, 2, "a=1 r=0 u=0 line=0 last=1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so the boxes of the previous case are cleared here;
        // the comparison at the end expects this case's boxes alone.
        fake::reset();
        auto& script = fake::whenDialog(kRun);
        // Enter is the OK command, which the run dialog ignores.
        script.enter().check([](const DialogState& d) { EXPECT_EQ(fields(d), "a=0 r=0 u=0 line=0 last=0"); });
        for (int press = 0; press < c.presses; ++press) {
            script.click(ids::kStepButton);
        }
        script
            .check([&c](const DialogState& d) {
                EXPECT_EQ(fields(d), c.fieldsAfter);
                EXPECT_EQ(d.control(ids::kListing).selected, c.selectedAfter);
                // An error does not end the run: the button stays enabled, and another press tries
                // the same line again.
                EXPECT_TRUE(d.control(ids::kStepButton).enabled);
            })
            .escape();
        for (int box = 0; box < c.boxes; ++box) {
            fake::dismissMessageBox();
        }
        run(c.program);
        // The values are owner, text and caption. The owner shows that the box opened over the run
        // dialog and not over the test's own window.
        const fake::MessageBoxRecord error{"IDD_PROGRAM_RUN", "エラーが発生しました。", "プログラムが異常です。"};
        EXPECT_EQ(fake::messageBoxes(), std::vector<fake::MessageBoxRecord>(static_cast<std::size_t>(c.boxes), error));
    }
}

TEST_F(RunDialogLogicTest, GetTakesANumberFromTheInputDialogWhichOnlyOkWithTextCloses)
{
    // The first and third press run a get, and each waits until its input dialog has closed. The
    // two input scripts below are used in the order they are queued.
    fake::whenDialog(kRun)
        .click(ids::kStepButton)
        .click(ids::kStepButton)
        .click(ids::kStepButton)
        .click(ids::kStepButton)
        .check([](const DialogState& d) {
            EXPECT_EQ(d.control(ids::kOutputList).items, std::vector<std::string>({"12", "-5"}));
        })
        .escape();
    fake::whenDialog(kInput)
        .check([](const DialogState& d) {
            EXPECT_EQ(d.caption, "データを入力して下さい。");
            EXPECT_EQ(d.owner, "IDD_PROGRAM_RUN");
            // The limit drops the 9 of "12ab56789" while typing; the number is then read up to the
            // first letter, which gives 12.
            EXPECT_EQ(d.control(kNumberBox).limit, 8);
        })
        .click(resources::input_dialog::kOkButton)  // empty: ignored
        .enter()                                    // empty: ignored
        .escape()                                   // never closes
        .check([](const DialogState& d) { EXPECT_FALSE(d.result); })
        .type(kNumberBox, "12ab56789")
        .check([](const DialogState& d) { EXPECT_EQ(d.control(kNumberBox).text, "12ab5678"); })
        .enter();
    fake::whenDialog(kInput).type(kNumberBox, "-5").click(resources::input_dialog::kOkButton);
    run("get a\nput a\nget r\nput r\nhalt");
    EXPECT_EQ(machine_.registers[0], 12);
    EXPECT_EQ(machine_.registers[1], -5);
    EXPECT_EQ(fake::logLines("open IDD_DATA_INPUT over IDD_PROGRAM_RUN").size(), 2u);
}

TEST_F(RunDialogLogicTest, TheInputDialogReadsTheNumberAsTyped)
{
    // Leading spaces and a sign are accepted, and reading stops at the first character that does
    // not fit. Text without a number, such as "abc" or "-", gives 0 and still closes the dialog.
    // The last two rows fill all eight characters, one with its sign.
    const struct {
        const char* typed;
        std::int32_t value;
    } cases[] = {
        {"12ab", 12}, {"-5", -5}, {"  +7", 7}, {"abc", 0}, {"-", 0}, {"99999999", 99999999}, {"-9999999", -9999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fake::whenDialog(kRun).click(ids::kStepButton).escape();
        fake::whenDialog(kInput).type(kNumberBox, c.typed).enter();
        run("get a");
        EXPECT_EQ(machine_.registers[0], c.value);
    }
}

TEST_F(RunDialogLogicTest, ANewRunStartsAfreshAndLeavesTheEditorTextAlone)
{
    const std::string program = "stra 0001\r\nput a\r\nhalt";
    for (int round = 0; round < 2; ++round) {
        fake::whenDialog(kRun)
            .check([](const DialogState& d) {
                EXPECT_TRUE(d.control(ids::kStepButton).enabled);
                EXPECT_EQ(d.control(ids::kStepButton).text, "次の処理 >>");
                EXPECT_EQ(listing(d), std::vector<std::string>({"0000 stra 0001", "0001 put a", "0002 halt"}));
            })
            .click(ids::kStepButton)
            // The store made line 1 a number, so this press fails.
            .click(ids::kStepButton)
            .check([](const DialogState& d) {
                EXPECT_EQ(listing(d), std::vector<std::string>({"0000 stra 0001", "0001 0", "0002 halt"}));
                EXPECT_TRUE(d.control(ids::kOutputList).items.empty());
            })
            .escape();
        fake::dismissMessageBox();
        run(program);
    }
    EXPECT_EQ(fake::messageBoxes().size(), 2u);
    EXPECT_EQ(program, "stra 0001\r\nput a\r\nhalt");
}

// A script that leaves a dialog open, or a window nobody answers, would wait
// for ever on a real screen; here it stops the test with the reason.
TEST_F(RunDialogLogicTest, AScriptThatCannotGoOnFailsInsteadOfWaiting)
{
    const struct {
        const char* name;
        std::string program;
        std::function<void()> script;
        std::string reason;
    } cases[] = {
        {"dialog left open", "halt", [] { fake::whenDialog(kRun).click(ids::kStepButton); },
         "the script ran out while IDD_PROGRAM_RUN is still open"},
        {"no answer for the box", "5", [] { fake::whenDialog(kRun).click(ids::kStepButton); },
         "nothing scripted for message box"},
        {"the input dialog has no close box", "get a",
         [] {
             fake::whenDialog(kRun).click(ids::kStepButton).escape();
             fake::whenDialog(kInput).close();
         },
         "IDD_DATA_INPUT has no close box"},
        {"another dialog expected", "halt", [] { fake::whenDialog(kInput); },
         "IDD_PROGRAM_RUN opened where the script expected dialog IDD_DATA_INPUT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        c.script();
        try {
            run(c.program);
            // Reached only if the run returned normally; the script error has to pass out of
            // runProgram uncaught.
            ADD_FAILURE() << "the run ended";
        } catch (const fake::ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    // The last case leaves its input dialog script unused, which TearDown would otherwise report
    // as a window that never opened.
    fake::reset();
}

}  // namespace
}  // namespace tavlo
