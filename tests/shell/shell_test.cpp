// The main window as a user meets it: its caption, menu and layout, the
// commands of its menu, the gutter that follows the editor, and Run.
#include <gtest/gtest.h>

#include <QMenuBar>

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QTextBlock>
#include <QTextDocument>
#include <QListWidget>
#include <QScrollBar>
#include <QWheelEvent>

#include "dialogs.h"
#include "menu.h"
#include "qt/gutter.h"
#include "shell_fixture.h"
#include "url_recorder.h"

namespace tavlo::test {
namespace {

namespace menu = resources::menu;

TEST_F(ShellTest, StartsWithItsCaptionMenuAndGreyClientArea)
{
    EXPECT_EQ(mainWindow()->windowTitle(), QStringLiteral("Tavlo Type RZ-7"));
    QStringList texts;
    for (QAction* action : mainWindow()->menuBar()->actions()) {
        texts << action->text();
        EXPECT_EQ(action->menu(), nullptr) << "the menu bar has no drop-down menus";
    }
    EXPECT_EQ(texts, QStringList({"開く(&O)", "保存(&S)", "上書保存", "実行(&R)"}));
    EXPECT_EQ(mainWindow()->centralWidget()->palette().color(QPalette::Window), QColor(192, 192, 192));
    // The outer size counts the frame; the smallest outer size is the same.
    EXPECT_EQ(mainWindow()->frameGeometry().size(), QSize(400, 300));
    // size() leaves out the window frame and frameGeometry() includes it, so the difference is the
    // frame alone. minimumSize() also leaves it out: with a frame 8 wide and 30 high it would have
    // to be 392 by 270.
    const QSize frame = mainWindow()->frameGeometry().size() - mainWindow()->size();
    EXPECT_EQ(mainWindow()->minimumSize() + frame, QSize(400, 300));
    EXPECT_EQ(shell_->window().editorBytes(), "");
}

TEST_F(ShellTest, ScreenReadersCanNameTheEditorAndReadTheGutter)
{
    shell_->window().setEditorBytes("halt");
    // Lets pending events run, so that the gutter has caught up with the new text before its
    // description is read.
    QApplication::processEvents();
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(editor());
    EXPECT_EQ(edit->text(QAccessible::Name), QStringLiteral("プログラム"));
    QAccessibleInterface* numbers = QAccessible::queryAccessibleInterface(gutter());
    EXPECT_EQ(numbers->text(QAccessible::Name), QStringLiteral("行番号"));
    EXPECT_TRUE(numbers->text(QAccessible::Description).startsWith("0000")) << numbers->text(QAccessible::Description).toStdString();
}

TEST_F(ShellTest, EditorAndGutterFollowEverySizeOfTheClientArea)
{
    // The last size is below the smallest the window allows, so resize() is held at the minimum.
    // That is why the expected rectangles come from the client size actually reached and not from
    // the size asked for.
    for (const QSize size : {QSize(400, 300), QSize(640, 480), QSize(1000, 350), QSize(120, 80)}) {
        mainWindow()->resize(size);
        QApplication::processEvents();
        const QSize client = mainWindow()->centralWidget()->size();
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(client.width()).arg(client.height()).toStdString());
        EXPECT_GE(mainWindow()->frameGeometry().width(), 400);
        EXPECT_GE(mainWindow()->frameGeometry().height(), 300);
        // A client area of 400 by 280 gives an editor 330 wide and 260 high, with 10 pixels free
        // at the right and below. The gutter ends at 46, which leaves 14 pixels before the editor
        // at 60.
        EXPECT_EQ(editor()->geometry(), QRect(60, 10, client.width() - 70, client.height() - 20));
        EXPECT_EQ(gutter()->geometry(), QRect(10, 10, 36, client.height() - 20));
    }
}

TEST_F(ShellTest, MenuCommandsDispatchByIdAndOthersDoNothing)
{
    // The scripts must be queued before any command runs, because a command that opens a modal
    // dialog does not return until a script closes it. They are used in the order queued.
    ModalDriver driver;
    QStringList titles;
    // Rejecting the dialog chooses no file, so the window still has none when the overwrite
    // command comes.
    auto cancel = [&titles](QWidget* w) {
        titles << w->windowTitle();
        qobject_cast<QDialog*>(w)->reject();
    };
    driver.expect("QFileDialog", {}, cancel);  // Open, from the menu bar
    driver.expect("QFileDialog", {}, cancel);  // Open, from Alt+O
    driver.expect("QFileDialog", {}, cancel);  // Save As
    driver.expect("QFileDialog", {}, cancel);  // Overwrite save with no file yet
    driver.expect("QDialog", "IDD_PROGRAM_RUN", [&titles](QWidget* w) {
        titles << w->windowTitle();
        QTest::keyClick(w, Qt::Key_Escape);
    });

    menuAction("開く(&O)")->trigger();
    mainWindow()->activateWindow();
    // Qt matches a menu mnemonic such as Alt+O only in the active window, so the key would be lost
    // if it were sent earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow()));
    QTest::keyClick(mainWindow(), Qt::Key_O, Qt::AltModifier);
    shell_->window().setEditorBytes("halt");
    menuAction("保存(&S)")->trigger();
    // The Save As before it was cancelled, so this command has no file to write to and must ask
    // with the same caption. That is why the caption appears twice in the expected titles.
    menuAction("上書保存")->trigger();
    // None of these ids may open a dialog. One that did would either match no queued script or use
    // up the one meant for Run, and the driver would then run into its time limit.
    for (int id : {0, 1, 2, 1000, 1001, 40000, 40004, 40006, 65535, -1}) {
        shell_->command(id);
    }
    menuAction("実行(&R)")->trigger();
    EXPECT_TRUE(driver.finished());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(titles, QStringList({"Tavloのソースファイルを選択して下さい。", "Tavloのソースファイルを選択して下さい。",
                                   "保存先を選択して下さい。", "保存先を選択して下さい。", "プログラム実行"}));
}

// The zoom keys reach the shell from the editor, which has no use for them,
// and from the window itself; the same keys without Ctrl type as before.
TEST_F(ShellTest, ZoomKeysReachTheShellFromTheEditorAndTheWindow)
{
    // Each key press starts from the zoom the one before left: 100, 125, 150, 125, 150 and back to
    // 100. A step moved or removed changes what the later lines must expect.
    QPlainTextEdit* edit = editor();
    QTest::keyClick(edit, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shell_->zoom(), 125);
    // A US layout's "+" key, unshifted.
    QTest::keyClick(edit, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(shell_->zoom(), 150);
    QTest::keyClick(edit, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(shell_->zoom(), 125);
    QTest::keyClick(mainWindow()->centralWidget(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(shell_->zoom(), 150);
    QTest::keyClick(edit, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(shell_->zoom(), 100);
    // A zoom key that also reached the editor as text would leave a character here.
    EXPECT_EQ(shell_->window().editorBytes(), "");

    // A Japanese layout's Shift with "-" types "=", which is no plus.
    QTest::keyClick(edit, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
    // The text must match exactly, which also shows that the Ctrl+Shift press just before typed
    // nothing.
    QTest::keyClicks(edit, "+-0=");
    EXPECT_EQ(shell_->zoom(), 100);
    EXPECT_EQ(shell_->window().editorBytes(), "+-0=");
}

// F1 asks the desktop to open the guide's first page, a file of the build
// that exists, from the editor and from the window itself; it types nothing
// and leaves the menu bar as it was.
TEST_F(ShellTest, F1OpensTheGuideThroughTheDesktop)
{
    // Must exist before the first key press, or the URL would go to the real desktop. Its
    // destructor removes the handler again.
    UrlRecorder desktop(QStringLiteral("file"));
    const QList<QAction*> menuBefore = mainWindow()->menuBar()->actions();
    QTest::keyClick(editor(), Qt::Key_F1);
    QTest::keyClick(mainWindow()->centralWidget(), Qt::Key_F1);
    ASSERT_EQ(desktop.opened.size(), 2u);
    for (const QUrl& url : desktop.opened) {
        // cleanPath removes any ".." from the path the build passes in, so that both sides spell
        // the same file alike.
        EXPECT_EQ(url, QUrl::fromLocalFile(QDir::cleanPath(QStringLiteral(TAVLO_BUILT_GUIDE))));
        EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile()) << url.toString().toStdString();
    }
    EXPECT_EQ(mainWindow()->menuBar()->actions(), menuBefore);
    EXPECT_EQ(shell_->window().editorBytes(), "");
}

// The projector view at its larger sizes, reached with the keys: the
// editor's and the gutter's text grow together, every row number fits the
// gutter, the gutter keeps level with the editor's rows and clear of it, and
// the menu bar keeps its size.
TEST_F(ShellTest, ProjectorViewGrowsEditorAndGutterTogetherAndKeepsTheGutterLevel)
{
    std::string program;
    for (int line = 0; line < 40; ++line) {
        program += "inc a\r\n";
    }
    shell_->window().setEditorBytes(program);
    mainWindow()->resize(900, 700);
    QPlainTextEdit* edit = editor();
    auto* numbers = qobject_cast<platform::Gutter*>(gutter());
    ASSERT_NE(numbers, nullptr);
    // The menu bar and the text height are measured at zoom 100, before any key, as the base for
    // every comparison below.
    const int menuHeight = mainWindow()->menuBar()->height();
    const QFont menuFont = mainWindow()->menuBar()->font();
    const int normalHeight = edit->fontMetrics().height();
    struct Step {
        int keys;
        int zoom;
    };
    // 100 -> 125 -> 150 -> 175 -> 200, then on to 250 and 300.
    for (const Step step : {Step{4, 200}, Step{2, 300}}) {
        // The second step carries on from the zoom of the first: four presses lead from 100 to
        // 200, two more to 300.
        for (int i = 0; i < step.keys; ++i) {
            QTest::keyClick(edit, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        }
        ASSERT_EQ(shell_->zoom(), step.zoom);
        QApplication::processEvents();
        SCOPED_TRACE(step.zoom);
        // Font heights are rounded to whole pixels and need not grow exactly in proportion. With a
        // normal height of 16, zoom 200 expects 32 and accepts 27 to 37.
        EXPECT_NEAR(edit->fontMetrics().height(), normalHeight * step.zoom / 100, normalHeight / 4 + 1);
        EXPECT_EQ(numbers->font(), edit->font());
        EXPECT_FALSE(numbers->geometry().intersects(edit->geometry()));
        const QStringList rows = numbers->rows();
        ASSERT_FALSE(rows.isEmpty());
        // Takes gutter row i for line i of the document, which holds only while the editor is
        // scrolled to the top. Gutter rows past the last line are not compared.
        for (int i = 0; i < rows.size() && i < edit->document()->blockCount(); ++i) {
            const QRect row = numbers->rowRect(i);
            EXPECT_LE(numbers->fontMetrics().horizontalAdvance(rows[i]), row.width()) << rows[i].toStdString();
            const QRect line = edit->cursorRect(QTextCursor(edit->document()->findBlockByNumber(i)));
            // cursorRect() counts from the viewport's corner and rowRect() from the gutter's, so
            // both are mapped to the main window before they are compared.
            const int lineTop = edit->mapTo(mainWindow(), edit->viewport()->mapTo(edit, line.topLeft())).y();
            EXPECT_NEAR(numbers->mapTo(mainWindow(), row.topLeft()).y(), lineTop, 1) << "row " << i;
        }
        EXPECT_EQ(mainWindow()->menuBar()->height(), menuHeight);
        EXPECT_EQ(mainWindow()->menuBar()->font(), menuFont);
    }
    QTest::keyClick(edit, Qt::Key_0, Qt::ControlModifier);
    QApplication::processEvents();
    // Going back must restore the exact height, with no tolerance, so that zooming leaves no
    // rounding behind.
    EXPECT_EQ(edit->fontMetrics().height(), normalHeight);
    EXPECT_EQ(gutter()->geometry().width(), 36);
}

TEST_F(ShellTest, RunStepsTheEditorsProgramAndLeavesTheEditorAlone)
{
    // An operand is the number of a line: loda 0003 fetches the 5, and stra 0004 stores it over
    // the 7.
    const std::string program = "loda 0003\r\nstra 0004\r\nhalt\r\n5\r\n7";
    shell_->window().setEditorBytes(program);
    ModalDriver driver;
    driver.expect("QDialog", "IDD_PROGRAM_RUN", [](QWidget* d) {
        auto* listing = qobject_cast<QListWidget*>(controlOf(d, resources::run_dialog::kListing));
        EXPECT_EQ(listing->count(), 5);
        EXPECT_EQ(listing->item(0)->text(), "0000 loda 0003");
        clickControl(d, resources::run_dialog::kStepButton);
        EXPECT_EQ(textOf(d, resources::run_dialog::kRegisterA), "5");
        clickControl(d, resources::run_dialog::kStepButton);
        EXPECT_EQ(listing->item(4)->text(), "0004 5");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow()));
    QTest::keyClick(mainWindow(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(driver.finished());
    // The run overwrote the 7 only in its own listing; the editor must still hold it.
    EXPECT_EQ(shell_->window().editorBytes(), program);
}

TEST_F(ShellTest, GutterNumbersTheVisibleLinesOnTheirPixelRowsAfterEveryKindOfScroll)
{
    std::string program;
    for (int line = 0; line < 60; ++line) {
        program += "inc a\r\n";
    }
    shell_->window().setEditorBytes(program);
    QPlainTextEdit* edit = editor();
    auto* numbers = qobject_cast<platform::Gutter*>(gutter());
    ASSERT_NE(numbers, nullptr);
    edit->setFocus();

    auto check = [&](const char* how) {
        QApplication::processEvents();
        SCOPED_TRACE(how);
        // What the user sees: the line at the top of the editor, and the
        // rows that fit wholly below it.
        const int first = edit->cursorForPosition(QPoint(2, 1)).blockNumber();
        // Counts the lines that are visible in full. In a viewport 280 pixels high, a line whose
        // bottom pixel is 279 counts and one that reaches 280 does not.
        int fitting = 0;
        while (edit->cursorRect(QTextCursor(edit->document()->findBlockByNumber(first + fitting))).bottom() <
                   edit->viewport()->height() &&
               first + fitting < edit->document()->blockCount()) {
            ++fitting;
        }
        const QStringList rows = numbers->rows();
        // A failed ASSERT leaves only this lambda, which keeps front() off an empty list; the test
        // goes on with the next way of scrolling.
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.front().toInt(), first);
        // The gutter may have more rows than fit, for instance for a line cut off at the bottom,
        // but never fewer.
        EXPECT_GE(rows.size(), fitting);
        for (int i = 0; i < rows.size() && first + i < edit->document()->blockCount(); ++i) {
            EXPECT_EQ(rows[i].toInt(), first + i);
            const QRect line = edit->cursorRect(QTextCursor(edit->document()->findBlockByNumber(first + i)));
            const int lineTop = edit->mapTo(mainWindow(), edit->viewport()->mapTo(edit, line.topLeft())).y();
            const int rowTop = numbers->mapTo(mainWindow(), numbers->rowRect(i).topLeft()).y();
            EXPECT_NEAR(rowTop, lineTop, 1) << "row " << i;
        }
    };

    // Each check starts from where the last action left the view, so the order of the actions
    // matters.
    check("start");
    QTest::keyClick(edit, Qt::Key_PageDown);
    check("Page Down");
    // Proves that the page really moved; otherwise the checks could all pass with the view still
    // at the top.
    EXPECT_GT(numbers->rows().front().toInt(), 0);
    for (int i = 0; i < 25; ++i) {
        QTest::keyClick(edit, Qt::Key_Down);
    }
    check("arrow keys");
    // An angle delta of 120 is one notch of a common wheel, so -240 turns it two notches down. The
    // event goes to the viewport, where a scroll area takes its wheel events.
    QWheelEvent wheel(QPointF(20, 20), edit->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit->viewport(), &wheel);
    check("mouse wheel");
    edit->verticalScrollBar()->setValue(7);
    check("scroll bar");
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    check("Ctrl+End");
    EXPECT_GT(numbers->rows().front().toInt(), 30);
    // The new line changes the document's length and the cursor's place at once, so the gutter has
    // to follow both.
    QTest::keyClick(edit, Qt::Key_Return);
    check("Enter at the end");
    mainWindow()->resize(500, 520);
    check("resize");
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    check("Ctrl+Home");
    // An empty document still has one line, so the gutter must show 0000 and not go blank.
    shell_->window().setEditorBytes("");
    check("empty");
    EXPECT_EQ(numbers->rows().front(), "0000");
}

}  // namespace
}  // namespace tavlo::test
