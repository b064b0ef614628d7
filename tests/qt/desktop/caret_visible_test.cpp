// Real keys that move the caret off the bottom of the editor: the caret's
// line scrolls into view and the gutter numbers what is shown.
#include <QTextBlock>

#include "desktop_shell.h"
#include "qt/gutter.h"

namespace tavlo::test {
namespace {

// Fills the editor with more lines than it shows, puts the caret at the end, and presses Return
// there through the X server. After each batch of keys the caret's rectangle must lie inside the
// viewport, and the gutter's first number must match the topmost visible line. Keys arrive
// asynchronously, so each check polls until it holds or times out.
class CaretVisibleTest : public DesktopShellTest {
protected:
    bool caretLineVisible() const
    {
        const QRect caret = editor()->cursorRect();
        // QRect::bottom() is the last row inside the rectangle, so a caret with top 84 and height
        // 16 ends at 99 and just fits a viewport 100 high.
        return caret.top() >= 0 && caret.bottom() < editor()->viewport()->height();
    }
    int firstGutterNumber() const
    {
        // An empty gutter gives -1, which no block number equals, so the wait goes on.
        const auto* numbers = mainWindow()->findChild<platform::Gutter*>(QStringLiteral("1001"));
        return numbers->rows().isEmpty() ? -1 : numbers->rows().front().toInt();
    }
    int firstVisibleLine() const { return editor()->cursorForPosition(QPoint(2, 1)).blockNumber(); }
};

TEST_F(CaretVisibleTest, EnterOnTheBottomRowAtTheEndOfTheTextScrollsTheNewLineIntoView)
{
    std::string program;
    for (int line = 0; line < 60; ++line) {
        program += "inc a\r\n";
    }
    program += "halt";
    shell_->window().setEditorBytes(program);
    clickAt(editor()->viewport()->mapToGlobal(QPoint(40, 5)));
    ASSERT_TRUE(waitUntil([this] { return QApplication::focusWidget() == editor(); }));
    pressKeys(QStringLiteral("ctrl+End"));
    ASSERT_TRUE(waitUntil([this] { return editor()->textCursor().atEnd() && caretLineVisible(); }));

    for (const char* keys : {"Return", "Return Return Return", "x Return"}) {
        SCOPED_TRACE(keys);
        const int lines = editor()->document()->blockCount();
        pressKeys(QString::fromLatin1(keys));
        ASSERT_TRUE(waitUntil([&] { return editor()->document()->blockCount() > lines; }));
        EXPECT_TRUE(waitUntil([this] { return caretLineVisible(); })) << "the caret is out of sight";
        EXPECT_TRUE(waitUntil([this] { return firstGutterNumber() == firstVisibleLine(); }))
            << firstGutterNumber() << " numbers line " << firstVisibleLine();
    }
}

}  // namespace
}  // namespace tavlo::test
