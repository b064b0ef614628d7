// The run dialog driven as a user drives it: press the step button, answer
// the input dialog, dismiss message boxes, and read what the widgets show.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "dialogs.h"
#include "modal.h"
#include "qt/qt_window.h"
#include "run_dialog.h"

namespace tavlo {
namespace {

namespace ids = resources::run_dialog;
using test::clickControl;
using test::controlOf;
using test::ModalDriver;
using test::textOf;

// runProgram does not return while its dialog is open, so a test first queues handlers with the
// ModalDriver and then starts the program. A handler receives the open dialog, presses and checks,
// and closes it at the end. When a step opens an input dialog or an error box, the handler for
// that window runs inside the click made by the run dialog's handler, so the checks after the
// click already see the outcome. Counters that handlers write to are declared before the run and
// read after it.
const QString kRunDialog = QStringLiteral("IDD_PROGRAM_RUN");
const QString kInputDialog = QStringLiteral("IDD_DATA_INPUT");

// Joins lines with CR LF, as the editor writes them, with no break after the last.
std::string crlf(std::initializer_list<const char*> lines)
{
    std::string text;
    // Empty before the first line and CR LF from then on, so {"a", "b"} gives "a\r\nb" and an
    // empty list gives an empty text.
    const char* separator = "";
    for (const char* line : lines) {
        text += separator;
        text += line;
        separator = "\r\n";
    }
    return text;
}

// The cast gives null for a control that is not a list widget, so id must name one of the dialog's
// lists.
QListWidget* listOf(QWidget* dialog, int id) { return qobject_cast<QListWidget*>(controlOf(dialog, id)); }

QStringList itemsOf(QWidget* dialog, int id)
{
    QStringList items;
    QListWidget* list = listOf(dialog, id);
    for (int i = 0; i < list->count(); ++i) {
        items << list->item(i)->text();
    }
    return items;
}

// The four value fields and the current line, as one line for comparisons.
QString fields(QWidget* dialog)
{
    // This form of arg fills the five places in one pass, so a percent sign in a field's text is
    // not taken for another place, as it could be with chained calls.
    return QStringLiteral("a=%1 r=%2 u=%3 line=%4 last=%5")
        .arg(textOf(dialog, ids::kRegisterA), textOf(dialog, ids::kRegisterR), textOf(dialog, ids::kRegisterU),
             textOf(dialog, ids::kCurrentLine), textOf(dialog, ids::kLastResult));
}

int selectedRow(QWidget* dialog)
{
    // Asks for the highlighted item and not Qt's current item, because a list can have a current
    // item with nothing selected.
    const QList<QListWidgetItem*> selected = listOf(dialog, ids::kListing)->selectedItems();
    return selected.isEmpty() ? -1 : listOf(dialog, ids::kListing)->row(selected.front());
}

// Expects the one error box, checks it, and dismisses it with its OK button.
void expectErrorBox(ModalDriver& driver, int* seen)
{
    // Queues a handler for one box, so a test calls this once per error it expects. The handler
    // writes through seen during the run, so the int must live until the run has returned.
    driver.expect("QMessageBox", {}, [seen](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        EXPECT_EQ(box->text(), QStringLiteral("エラーが発生しました。"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("プログラムが異常です。"));
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->buttons().size(), 1);
        ++*seen;
        // The click ends the box's event loop; until then the step that opened the box does not
        // return.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
}

// Goes to the dialog itself, whichever widget has the focus; press below is the helper that
// follows the focus.
void closeWithEscape(QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }

class RunDialogTest : public ::testing::Test {
protected:
    void run(const std::string& program)
    {
        runwin::runProgram(platform::WindowRef(), program, machine_);
        // A handler still waiting here means that its checks never ran, which would otherwise go
        // unnoticed.
        EXPECT_TRUE(driver_.finished()) << "a dialog that was expected never came";
        EXPECT_FALSE(driver_.timedOut());
    }

    MachineState machine_;
    ModalDriver driver_;
};

TEST_F(RunDialogTest, TypicalRunToTheNormalEnd)
{
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("プログラム実行"));
        EXPECT_EQ(itemsOf(d, ids::kListing),
                  QStringList({"0000 loda 0003", "0001 add 0004", "0002 halt", "0003 5", "0004 7"}));
        // No row is highlighted before the first step, although the line field already reads 0.
        EXPECT_EQ(selectedRow(d), -1);
        EXPECT_EQ(fields(d), "a=0 r=0 u=0 line=0 last=0");

        clickControl(d, ids::kStepButton);
        EXPECT_EQ(fields(d), "a=5 r=0 u=0 line=0 last=0");
        EXPECT_EQ(selectedRow(d), 0);
        clickControl(d, ids::kStepButton);
        EXPECT_EQ(fields(d), "a=12 r=0 u=0 line=1 last=12");
        EXPECT_EQ(selectedRow(d), 1);
        clickControl(d, ids::kStepButton);
        // halt changes the current line alone; the 12 stays in a and as the last result.
        EXPECT_EQ(fields(d), "a=12 r=0 u=0 line=2 last=12");
        auto* step = qobject_cast<QPushButton*>(controlOf(d, ids::kStepButton));
        EXPECT_EQ(step->text(), QStringLiteral("正常終了しました。"));
        EXPECT_FALSE(step->isEnabled());
        clickControl(d, ids::kStepButton);  // a disabled button does nothing
        EXPECT_EQ(fields(d), "a=12 r=0 u=0 line=2 last=12");
        closeWithEscape(d);
    });
    run(crlf({"loda 0003", "add 0004", "halt", "5", "7"}));
    EXPECT_EQ(machine_.programCounter, 2);
}

TEST_F(RunDialogTest, CountedLoopRebuildsTheListingAndOutputsTheSum)
{
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        for (int press = 0; press < 3; ++press) {
            clickControl(d, ids::kStepButton);
        }
        // The store into line 9 rebuilt the listing and re-selected line 2.
        EXPECT_EQ(itemsOf(d, ids::kListing).at(9), "0009 5");
        EXPECT_EQ(itemsOf(d, ids::kListing).size(), 12);
        EXPECT_EQ(selectedRow(d), 2);
        for (int press = 3; press < 23; ++press) {
            clickControl(d, ids::kStepButton);
        }
        EXPECT_EQ(itemsOf(d, ids::kOutputList), QStringList({"15"}));
        EXPECT_EQ(itemsOf(d, ids::kListing).at(9), "0009 15");
        EXPECT_EQ(itemsOf(d, ids::kListing).at(11), "0011 0");
        EXPECT_FALSE(controlOf(d, ids::kStepButton)->isEnabled());
        d->close();  // the close box
    });
    run(crlf({"loda 0009", "add 0010", "stra 0009", "lodu 0011", "dec u", "stru 0011", "jgt 0000", "put a", "halt",
              "0", "5", "3"}));
}

TEST_F(RunDialogTest, GetReadsTheInputDialogWhichOnlyOkWithANumberCloses)
{
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        // This press and the third one run a get, and clickControl returns only after the matching
        // input handler below has closed its dialog.
        clickControl(d, ids::kStepButton);
        clickControl(d, ids::kStepButton);
        clickControl(d, ids::kStepButton);
        clickControl(d, ids::kStepButton);
        EXPECT_EQ(itemsOf(d, ids::kOutputList), QStringList({"12", "-5"}));
        closeWithEscape(d);
    });
    driver_.expect("QDialog", kInputDialog, [](QWidget* input) {
        EXPECT_EQ(input->windowTitle(), QStringLiteral("データを入力して下さい。"));
        // Without this flag the title bar offers no close button; the close() call below covers a
        // request that comes another way.
        EXPECT_FALSE(input->windowFlags() & Qt::WindowCloseButtonHint);
        auto* box = qobject_cast<QLineEdit*>(controlOf(input, resources::input_dialog::kNumberBox));
        // The box has the focus, so typing goes straight in.
        EXPECT_TRUE(box->hasFocus());
        clickControl(input, resources::input_dialog::kOkButton);  // empty: ignored
        QTest::keyClick(box, Qt::Key_Return);                     // empty: ignored
        QTest::keyClick(input, Qt::Key_Escape);                   // never closes
        input->close();                                           // nor does a close request
        EXPECT_TRUE(input->isVisible());
        QTest::keyClicks(box, "12ab56789");
        EXPECT_EQ(box->text(), "12ab5678");  // eight characters at most
        // Enter works from inside the box as the OK command, and "12ab5678" is read up to the
        // first letter, which gives 12.
        QTest::keyClick(box, Qt::Key_Return);
    });
    driver_.expect("QDialog", kInputDialog, [](QWidget* input) {
        auto* box = qobject_cast<QLineEdit*>(controlOf(input, resources::input_dialog::kNumberBox));
        QTest::keyClicks(box, "-5");
        clickControl(input, resources::input_dialog::kOkButton);
    });
    run("get a\nput a\nget r\nput r\nhalt");
    EXPECT_EQ(machine_.registers[0], 12);
    EXPECT_EQ(machine_.registers[1], -5);
}

TEST_F(RunDialogTest, TheInputDialogHoldsItsControlsWhole)
{
    // Its controls end on its bottom edge in the template; rounded to pixels
    // one rectangle at a time they end a pixel lower, which would cut off the
    // bottom of the box's and the button's borders.
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        clickControl(d, ids::kStepButton);
        closeWithEscape(d);
    });
    driver_.expect("QDialog", kInputDialog, [](QWidget* input) {
        for (int id : {resources::input_dialog::kNumberBox, resources::input_dialog::kOkButton}) {
            // geometry counts from the parent's corner and rect from the dialog's own, so the two
            // can be compared; contains fails if even one row of pixels sticks out.
            EXPECT_TRUE(input->rect().contains(controlOf(input, id)->geometry())) << id;
        }
        // OK is ignored while the box is empty, so some text is needed to close the dialog and let
        // the step finish.
        QTest::keyClicks(controlOf(input, resources::input_dialog::kNumberBox), "1");
        clickControl(input, resources::input_dialog::kOkButton);
    });
    run("get a\nhalt");
}

TEST_F(RunDialogTest, EmptyProgramListsOneLineAndItsStepFails)
{
    int errors = 0;
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        EXPECT_EQ(itemsOf(d, ids::kListing), QStringList({"0000 "}));
        clickControl(d, ids::kStepButton);
        // Dismissing the error box closes the box alone; the run dialog stays open for further
        // presses.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(fields(d), "a=0 r=0 u=0 line=0 last=0");
        closeWithEscape(d);
    });
    expectErrorBox(driver_, &errors);
    run("");
    EXPECT_EQ(errors, 1);
}

TEST_F(RunDialogTest, DataOnLineZeroFailsWithoutSelectingOrShowingAnything)
{
    int errors = 0;
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        clickControl(d, ids::kStepButton);
        clickControl(d, ids::kStepButton);
        EXPECT_EQ(selectedRow(d), -1);
        EXPECT_EQ(fields(d), "a=0 r=0 u=0 line=0 last=0");
        closeWithEscape(d);
    });
    expectErrorBox(driver_, &errors);
    expectErrorBox(driver_, &errors);
    run("5\r\nhalt");
    EXPECT_EQ(errors, 2);
}

// A key as the keyboard gives it: to the widget with the focus once the
// dialog is the active window.
void press(QWidget* dialog, Qt::Key key)
{
    // Qt reports no focus widget while none of the application's windows is active, and a window
    // becomes active only some time after it is shown.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    QWidget* focused = QApplication::focusWidget();
    // The focused widget gets the key first, as on a real desktop, and the dialog sees just what
    // that widget passes on.
    QTest::keyClick(focused != nullptr ? focused : dialog, key);
}

int focusedId(QWidget* dialog)
{
    for (int id : {ids::kStepButton, ids::kOutputList, ids::kListing}) {
        if (QApplication::focusWidget() == controlOf(dialog, id)) {
            return id;
        }
    }
    return 0;
}

// Space steps; Enter, also on the button, does not; at the end the focus
// leaves the disabled button for the output list, Tab still reaches the
// listing, whose keys leave the current line's highlight, and Escape closes.
TEST_F(RunDialogTest, TheKeyboardRunsAProgramToItsEndAndThenClosesTheDialog)
{
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        EXPECT_EQ(focusedId(d), ids::kStepButton);
        press(d, Qt::Key_Space);
        // Had the button taken this Enter, add would have run and a would be 12; the check below
        // still finds 5.
        press(d, Qt::Key_Return);
        EXPECT_EQ(fields(d), "a=5 r=0 u=0 line=0 last=0");
        press(d, Qt::Key_Space);
        // This Space runs halt, which disables the button that has the focus. A disabled widget
        // takes no keys, so the focus has to move for the keyboard to stay usable.
        press(d, Qt::Key_Space);
        EXPECT_EQ(textOf(d, ids::kStepButton), QStringLiteral("正常終了しました。"));
        EXPECT_EQ(focusedId(d), ids::kOutputList);
        press(d, Qt::Key_Tab);
        EXPECT_EQ(focusedId(d), ids::kListing);
        press(d, Qt::Key_Down);
        press(d, Qt::Key_Down);
        EXPECT_EQ(selectedRow(d), 2);
        press(d, Qt::Key_Escape);
    });
    run(crlf({"loda 0003", "add 0004", "halt", "5", "7"}));
}

TEST_F(RunDialogTest, RunningOffTheEndFailsOnEveryPressAndEnterDoesNothing)
{
    int errors = 0;
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        QTest::keyClick(d, Qt::Key_Return);  // not a step: Enter is the ignored OK command
        EXPECT_EQ(fields(d), "a=0 r=0 u=0 line=0 last=0");
        clickControl(d, ids::kStepButton);
        EXPECT_EQ(fields(d), "a=1 r=0 u=0 line=0 last=1");
        clickControl(d, ids::kStepButton);
        clickControl(d, ids::kStepButton);
        EXPECT_EQ(fields(d), "a=1 r=0 u=0 line=0 last=1");
        EXPECT_EQ(selectedRow(d), 0);
        closeWithEscape(d);
    });
    expectErrorBox(driver_, &errors);
    expectErrorBox(driver_, &errors);
    run("inc a\r\n");
    EXPECT_EQ(errors, 2);
}

TEST_F(RunDialogTest, OutputsAppendInOrderAndTheNewestStaysInView)
{
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        for (int press = 0; press < 90; ++press) {
            clickControl(d, ids::kStepButton);
        }
        const QStringList outputs = itemsOf(d, ids::kOutputList);
        ASSERT_EQ(outputs.size(), 30);
        EXPECT_EQ(outputs.front(), "1");
        EXPECT_EQ(outputs.back(), "30");
        QListWidget* list = listOf(d, ids::kOutputList);
        // visualItemRect is in viewport coordinates, so it is compared with the viewport's rect
        // and not with that of the list, which also takes in its frame.
        const QRect newest = list->visualItemRect(list->item(29));
        EXPECT_TRUE(list->viewport()->rect().contains(newest)) << "the newest output is scrolled out of view";
        closeWithEscape(d);
    });
    run("inc a\r\nput a\r\njmp 0000");
}

TEST_F(RunDialogTest, ANewRunStartsAfreshAndTheEditorTextIsNeverChanged)
{
    const std::string program = "stra 0001\r\nput a\r\nhalt";
    int errors = 0;
    // Both rounds are queued before the first run starts, in the order dialog, box, dialog, box.
    // Inside this loop the counter's name hides the fixture's run method.
    for (int run = 0; run < 2; ++run) {
        driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
            EXPECT_TRUE(controlOf(d, ids::kStepButton)->isEnabled());
            EXPECT_EQ(textOf(d, ids::kStepButton), QStringLiteral("次の処理 >>"));
            EXPECT_EQ(itemsOf(d, ids::kOutputList), QStringList());
            EXPECT_EQ(itemsOf(d, ids::kListing), QStringList({"0000 stra 0001", "0001 put a", "0002 halt"}));
            clickControl(d, ids::kStepButton);
            // The store made line 1 a number, so the next press fails.
            clickControl(d, ids::kStepButton);
            EXPECT_EQ(itemsOf(d, ids::kListing), QStringList({"0000 stra 0001", "0001 0", "0002 halt"}));
            closeWithEscape(d);
        });
        expectErrorBox(driver_, &errors);
    }
    // The first round calls runProgram directly, because the fixture's run also expects the driver
    // to be finished, and the second round's handlers are still waiting at this point.
    runwin::runProgram(platform::WindowRef(), program, machine_);
    run(program);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(program, "stra 0001\r\nput a\r\nhalt");
}

TEST_F(RunDialogTest, ListingShowsJapaneseCommentsDecodedFromTheProgramBytes)
{
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        // The bytes 8F 6F 97 CD are two characters in Shift_JIS, 出 and 力, so the widget must show
        // decoded text and not one character per byte.
        EXPECT_EQ(itemsOf(d, ids::kListing), QStringList({QStringLiteral("0000 put a  出力"), "0001 halt"}));
        closeWithEscape(d);
    });
    run("put a  \x8f\x6f\x97\xcd\r\nhalt");
}

TEST_F(RunDialogTest, ScreenReadersHearEachValueWithItsLabel)
{
    driver_.expect("QDialog", kRunDialog, [](QWidget* d) {
        clickControl(d, ids::kStepButton);
        const struct {
            int id;
            QString name;
            QString description;
        } fields[] = {
            {ids::kRegisterA, "7", "Aレジスタ"},   {ids::kRegisterR, "0", "Rレジスタ"},
            {ids::kRegisterU, "0", "Uレジスタ"},   {ids::kCurrentLine, "0", "実行中の行番号"},
            {ids::kLastResult, "0", "最後の計算の結果"},
        };
        for (const auto& field : fields) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(controlOf(d, field.id));
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->text(QAccessible::Name), field.name);
            EXPECT_EQ(accessible->text(QAccessible::Description), field.description);
        }
        QAccessibleInterface* listing = QAccessible::queryAccessibleInterface(controlOf(d, ids::kListing));
        EXPECT_EQ(listing->text(QAccessible::Name), QStringLiteral("プログラム"));
        ASSERT_GE(listing->childCount(), 2);
        EXPECT_EQ(listing->child(0)->text(QAccessible::Name), "0000 loda 0001");
        EXPECT_EQ(QAccessible::queryAccessibleInterface(controlOf(d, ids::kOutputList))->text(QAccessible::Name),
                  QStringLiteral("出力BOX"));
        closeWithEscape(d);
    });
    run("loda 0001\r\n7");
}

TEST(RunDialogLayout, ControlsSitWhereTheTemplateSaysWithRoomForTheNumbers)
{
    // The owner is shown at a set place and has a central widget, so the dialog has a client area
    // whose corner can be found on the screen.
    QMainWindow owner;
    owner.setCentralWidget(new QWidget);
    owner.resize(400, 300);
    owner.move(50, 60);
    owner.show();
    MachineState machine;
    ModalDriver driver;
    driver.expect("QDialog", kRunDialog, [&owner](QWidget* d) {
        // The dialog's own font must hold the kanji: a fallback font would
        // draw them, but in another face beside the digits.
        const QFontMetrics metrics(d->font());
        const QRawFont raw = QRawFont::fromFont(d->font());
        EXPECT_TRUE(raw.supportsCharacter(U'実')) << QFontInfo(d->font()).family().toStdString();
        EXPECT_TRUE(raw.supportsCharacter(U'ゴ'));
        // The mean width of the 52 letters, rounded to the nearest pixel by adding half of 52: an
        // advance of 390, or 7.5 a letter, gives 416 / 52 = 8.
        const int baseX = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 26) / 52;
        const int baseY = metrics.height();
        // A template unit is a quarter of baseX across and an eighth of baseY down, and adding
        // half the divisor rounds the result. With a baseX of 7, 207 units are (1449 + 2) / 4 =
        // 362 pixels.
        auto px = [](int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; };
        // The numbers need more room in this font than the template gives
        // them: a column is let in right of the state fields, so what stands
        // beyond it moves right and keeps its size, and what spans it widens.
        EXPECT_EQ(d->height(), px(179, baseY, 8));
        EXPECT_GT(d->width(), px(207, baseX, 4));
        const QRect listing = controlOf(d, ids::kListing)->geometry();
        EXPECT_EQ(listing.size(), QSize(px(87, baseX, 4), px(119, baseY, 8)));
        EXPECT_EQ(listing.y(), px(7, baseY, 8));
        // The margin is the difference of two rounded positions, not six units rounded once. With
        // a baseX of 7 it is 362 - 352 = 10, while six units alone would round to 11.
        EXPECT_EQ(d->width() - (listing.x() + listing.width()), px(207, baseX, 4) - px(201, baseX, 4));
        const QRect step = controlOf(d, ids::kStepButton)->geometry();
        EXPECT_EQ(step.topLeft(), QPoint(px(75, baseX, 4), px(132, baseY, 8)));
        EXPECT_EQ(step.height(), px(40, baseY, 8));
        // The button's left edge stays where the template puts it and its right edge moves with
        // the listing's, so it spans the added column.
        EXPECT_EQ(step.x() + step.width(), listing.x() + listing.width());
        const QRect a = controlOf(d, ids::kRegisterA)->geometry();
        EXPECT_EQ(a.topLeft(), QPoint(px(53, baseX, 4), px(18, baseY, 8)));
        EXPECT_EQ(a.height(), px(9, baseY, 8));
        // At the top-left corner of the owner's client area, not centred.
        EXPECT_EQ(d->frameGeometry().topLeft(), owner.centralWidget()->mapToGlobal(QPoint(0, 0)));
        closeWithEscape(d);
    });
    runwin::runProgram(platform::refTo(&owner), "halt", machine);
    // Repeats the fixture's check, since this test calls runProgram itself; without it the layout
    // checks could be skipped unnoticed.
    EXPECT_TRUE(driver.finished());
}

}  // namespace
}  // namespace tavlo
