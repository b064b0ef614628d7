// Where the keyboard goes: nowhere in particular at start-up, into the editor
// once it is clicked, and back to wherever it was after any menu command's
// dialog closes, whichever way the command was chosen.
#include <QFileDialog>
#include <QMenuBar>

#include "desktop_shell.h"
#include "modal.h"

namespace tavlo::test {
namespace {

class KeyboardFocusTest : public DesktopShellTest {
protected:
    void SetUp() override
    {
        DesktopShellTest::SetUp();
        shell_->window().setEditorBytes("halt");
    }

    void clickIntoEditor()
    {
        clickAt(editor()->viewport()->mapToGlobal(QPoint(40, 5)));
        ASSERT_TRUE(waitUntil([this] { return QApplication::focusWidget() == editor(); }));
    }

    // Types a letter and says whether the editor took it. A letter that
    // should arrive is waited for as long as a loaded machine may need; one
    // that should not is given a moment.
    bool editorTakesTyping(bool expected)
    {
        const std::string before = shell_->window().editorBytes();
        typeText(QStringLiteral("x"));
        return waitUntil([&] { return shell_->window().editorBytes() != before; }, expected ? 15000 : 1500);
    }
};

TEST_F(KeyboardFocusTest, TheEditorHasNoFocusAtStartAndTakesItWhenClicked)
{
    EXPECT_NE(QApplication::focusWidget(), editor());
    EXPECT_FALSE(editorTakesTyping(false));
    clickIntoEditor();
    EXPECT_TRUE(editorTakesTyping(true));
}

// Each way to a command that opens a dialog, closed again with Escape.
struct Route {
    const char* name;
    std::function<void(QMainWindow*)> choose;
    const char* dialogClass;
};

TEST_F(KeyboardFocusTest, EveryRouteToACommandLeavesTheFocusWhereItWas)
{
    const Route routes[] = {
        // Alt opens the menu bar for the arrow keys; the third command, which
        // has no access key, opens Save As while no file is current.
        {"Alt, arrows and Enter", [](QMainWindow*) { pressKeys(QStringLiteral("alt Right Right Return")); },
         "QFileDialog"},
        {"Alt+S", [](QMainWindow*) { pressKeys(QStringLiteral("alt+s")); }, "QFileDialog"},
        {"Alt+R", [](QMainWindow*) { pressKeys(QStringLiteral("alt+r")); }, "QDialog"},
        {"a click on the menu bar",
         [](QMainWindow* window) {
             QMenuBar* bar = window->menuBar();
             clickAt(bar->mapToGlobal(bar->actionGeometry(bar->actions().at(0)).center()));
         },
         "QFileDialog"},
    };
    for (const bool editorFocused : {false, true}) {
        // Clicked once: from then on the focus must stay in the editor.
        if (editorFocused) {
            clickIntoEditor();
        }
        for (const Route& route : routes) {
            SCOPED_TRACE(std::string(route.name) + (editorFocused ? ", editor focused" : ", nothing focused"));
            QWidget* before = QApplication::focusWidget();
            ModalDriver driver;
            bool opened = false;
            driver.expect(route.dialogClass, {}, [&opened](QWidget*) {
                opened = true;
                pressKeys(QStringLiteral("Escape"));
            });
            route.choose(mainWindow());
            EXPECT_TRUE(waitUntil([&] { return driver.finished(); })) << "no dialog came or it stayed open";
            EXPECT_TRUE(opened);
            EXPECT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
            EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == before; }))
                << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                               : "nothing");
            EXPECT_EQ(editorTakesTyping(editorFocused), editorFocused);
        }
    }
}

}  // namespace
}  // namespace tavlo::test
