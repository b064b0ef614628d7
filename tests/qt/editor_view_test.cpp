// The Qt editor as a view over the editor's engine: after every input the
// widget shows exactly the text the bytes read as, with the selection the
// engine gives, whatever path the input took (a key, a paste, the context
// menu, undo), and random scripts of edits leave the widget where the same
// script leaves an engine of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cp932.h"
#include "editor_model.h"
#include "qt/program_editor.h"

namespace tavlo::platform {
namespace {

using editor::EditorModel;

constexpr int kLimit = 64;

std::u16string shownOf(const ProgramEditor& editor)
{
    const QString text = editor.toPlainText();
    return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

// What a reopen of the widget's bytes would show.
std::u16string readBack(const std::string& bytes)
{
    EditorModel reopened(bytes.size());
    reopened.setBytes(bytes);
    return reopened.shownText();
}

struct Selection {
    int anchor = 0;
    int caret = 0;

    bool operator==(const Selection&) const = default;
};

Selection selectionOf(const ProgramEditor& editor)
{
    return {editor.textCursor().anchor(), editor.textCursor().position()};
}

void select(ProgramEditor& editor, int anchor, int caret)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

void setClipboardBytes(const std::string& bytes)
{
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(ProgramEditor::kByteMimeType),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QApplication::clipboard()->setMimeData(mime);
}

void typeKeyText(ProgramEditor& editor, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &press);
}

class EditorViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&before);
        layout->addWidget(&editor);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        editor.setFocus();
    }

    void expectShowsItsBytes()
    {
        EXPECT_EQ(shownOf(editor), readBack(editor.programBytes()));
    }

    QWidget window;
    QLineEdit before{&window};
    ProgramEditor editor{kLimit, &window};
};

// Each of these once left the widget showing a placeholder beside a byte
// that completes it, although the bytes read as one character.
TEST_F(EditorViewTest, ShowsWhatTheBytesReadAfterEveryWayOfInserting)
{
    const struct {
        const char* name;
        const char* bytes;
        Selection selection;
        std::function<void(ProgramEditor&)> input;
        std::string after;
    } cases[] = {
        {"Ctrl+V of the editor's own lone lead byte over a space", " b", {0, 1},
         [](ProgramEditor& e) {
             setClipboardBytes("\x9F");
             QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
         },
         "\x9F" "b"},
        {"a key after a refused one", "a\x81", {2, 2},
         [](ProgramEditor& e) {
             typeKeyText(e, QString::fromUtf8("é"));
             QTest::keyClicks(&e, "y");
         },
         "a\x81y"},
        {"Backspace that joins a lead byte to what follows", "\x81\n@", {2, 2},
         [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_Backspace); }, "\x81@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setProgramBytes(c.bytes);
        select(editor, c.selection.anchor, c.selection.caret);
        c.input(editor);
        EXPECT_EQ(editor.programBytes(), c.after);
        expectShowsItsBytes();
        // The first undo goes back to the text and the selection the edit
        // started from.
        while (editor.canUndo()) {
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        }
        EXPECT_EQ(editor.programBytes(), c.bytes);
        expectShowsItsBytes();
        EXPECT_EQ(selectionOf(editor), c.selection);
    }
}

// Undo gives back the selection, so that a paste after it replaces the
// text again, as in the browser.
TEST_F(EditorViewTest, UndoThenPasteReplacesTheRestoredSelection)
{
    editor.setProgramBytes("abcd");
    select(editor, 1, 3);
    QTest::keyClicks(&editor, "x");
    ASSERT_EQ(editor.programBytes(), "axd");
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(selectionOf(editor), (Selection{1, 3}));
    QApplication::clipboard()->setText(QStringLiteral("Q"));
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.programBytes(), "aQd");
    // Redo after a new edit has nothing to redo.
    QTest::keyClick(&editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor.programBytes(), "aQd");
}

// The keys that gave other bytes on other systems, through Qt's own key
// events.
TEST_F(EditorViewTest, KeysGiveTheBytesEveryBackendGives)
{
    const struct {
        const char* name;
        const char* bytes;
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* after;
    } cases[] = {
        {"Ctrl+Enter", "ab", 1, Qt::Key_Return, Qt::ControlModifier, "a\r\nb"},
        {"Ctrl+Enter on the keypad", "ab", 1, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "a\r\nb"},
        {"Ctrl+Backspace", "abc def", 7, Qt::Key_Backspace, Qt::ControlModifier, "abc "},
        {"Ctrl+Delete at the start", "abc def", 0, Qt::Key_Delete, Qt::ControlModifier, "def"},
        {"Tab", "ab", 1, Qt::Key_Tab, Qt::NoModifier, "a\tb"},
        {"Shift+Tab", "ab", 1, Qt::Key_Backtab, Qt::ShiftModifier, "ab"},
        {"Ctrl+K, which Qt would take to delete to the line's end", "ab", 0, Qt::Key_K, Qt::ControlModifier, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setFocus();
        editor.setProgramBytes(c.bytes);
        select(editor, c.caret, c.caret);
        QTest::keyClick(&editor, c.key, c.modifiers);
        EXPECT_EQ(editor.programBytes(), c.after);
        expectShowsItsBytes();
    }
    // Shift+Tab leaves the editor for the control before it.
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window.focusWidget(), &before);
}

QMenu* openContextMenu(ProgramEditor& editor)
{
    const QPoint at = editor.cursorRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, editor.viewport()->mapToGlobal(at));
    QApplication::sendEvent(editor.viewport(), &event);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible()) {
            return menu;
        }
    }
    return nullptr;
}

void trigger(ProgramEditor& editor, const char* action)
{
    QMenu* menu = openContextMenu(editor);
    ASSERT_NE(menu, nullptr);
    QAction* item = menu->findChild<QAction*>(QLatin1String(action));
    ASSERT_NE(item, nullptr) << action;
    ASSERT_TRUE(item->isEnabled()) << action;
    item->trigger();
    menu->close();
}

// The context menu's edits go through the engine's history and rules.
TEST_F(EditorViewTest, TheContextMenuEditsThroughTheEngine)
{
    editor.setProgramBytes("ab\ncd");
    select(editor, 1, 4);
    trigger(editor, "edit-cut");
    EXPECT_EQ(editor.programBytes(), "ad");
    trigger(editor, "edit-undo");
    EXPECT_EQ(editor.programBytes(), "ab\ncd");
    EXPECT_EQ(selectionOf(editor), (Selection{1, 4}));
    trigger(editor, "edit-redo");
    EXPECT_EQ(editor.programBytes(), "ad");
    // The cut carried the exact bytes, the bare LF included.
    trigger(editor, "edit-paste");
    EXPECT_EQ(editor.programBytes(), "ab\ncd");
    select(editor, 0, 2);
    trigger(editor, "edit-delete");
    EXPECT_EQ(editor.programBytes(), "\ncd");
    expectShowsItsBytes();
}

// A change of the document from around the engine, as an accessibility
// client or any other QTextCursor makes it, is put back whatever it is: a
// removal is no drag out (the editor runs its drags itself), and neither
// changes the bytes or the history.
TEST_F(EditorViewTest, ChangesMadeAroundTheEngineArePutBack)
{
    const std::function<void(QTextCursor&)> changes[] = {
        [](QTextCursor& c) {
            c.setPosition(1);
            c.setPosition(4, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        },
        [](QTextCursor& c) { c.insertText(QString::fromUtf8("\u00E9x")); },
        [](QTextCursor& c) {
            c.setPosition(2);
            c.insertText(QStringLiteral("yz"));
        },
    };
    for (const auto& change : changes) {
        editor.setProgramBytes("ab\ncd\r\nef");
        QTextCursor outside(editor.document());
        change(outside);
        QApplication::processEvents();
        EXPECT_EQ(editor.programBytes(), "ab\ncd\r\nef");
        expectShowsItsBytes();
        EXPECT_FALSE(editor.canUndo());
    }
}

// Random scripts of edits, run on the widget through its events and on an
// engine of the test's own: after every step both hold the same bytes, the
// widget shows what the engine shows, and the selections are the same.
TEST_F(EditorViewTest, RandomScriptsLeaveTheWidgetWhereTheyLeaveTheEngine)
{
    constexpr unsigned kSeed = 22;
    constexpr int kScripts = 300;
    constexpr int kSteps = 12;
    constexpr std::size_t kScriptLimit = 24;
    const std::vector<std::u16string> typed = {u"a", u"\u3042", u"\u00E9", u"@", u"\U0001F600", u" ", u"\uF781"};
    const std::vector<std::string> pasted = {"\x81", "\x9F", "\r\n", "\n", "\r", "x\n\x82\xA0", "\xED\x40"};
    ProgramEditor view(static_cast<int>(kScriptLimit), &window);
    view.show();
    std::mt19937 random(kSeed);
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    for (int script = 0; script < kScripts; ++script) {
        EditorModel engine(kScriptLimit);
        std::string opened;
        for (std::size_t i = pick(8); i > 0; --i) {
            opened += pasted[pick(pasted.size())];
        }
        engine.setBytes(opened);
        view.setProgramBytes(opened);
        std::string steps;
        for (int step = 0; step < kSteps; ++step) {
            const std::size_t length = engine.shownLength() + 1;
            switch (pick(9)) {
            case 0: {
                const std::u16string& text = typed[pick(typed.size())];
                steps += " type";
                typeKeyText(view, QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
                engine.insertTyped(text);
                break;
            }
            case 1: {
                const std::string& bytes = pasted[pick(pasted.size())];
                steps += " paste-bytes";
                setClipboardBytes(bytes);
                QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
                engine.pasteBytes(bytes);
                break;
            }
            case 2:
                steps += " paste-text";
                QApplication::clipboard()->setText(QString::fromUtf8("k\r\nl\u00E9"));
                QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
                engine.pasteText(u"k\r\nl\u00E9");
                break;
            case 3:
                steps += " backspace";
                QTest::keyClick(&view, Qt::Key_Backspace);
                engine.deleteBackward();
                break;
            case 4:
                steps += " delete";
                QTest::keyClick(&view, Qt::Key_Delete);
                engine.deleteForward();
                break;
            case 5: {
                const std::size_t anchor = pick(length);
                const std::size_t caret = pick(length);
                steps += " select";
                select(view, static_cast<int>(anchor), static_cast<int>(caret));
                engine.selectOffsets(anchor, caret);
                break;
            }
            case 6:
                steps += " undo";
                QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
                engine.undo();
                break;
            case 7:
                steps += " redo";
                QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
                engine.redo();
                break;
            default:
                steps += " return";
                QTest::keyClick(&view, Qt::Key_Return);
                engine.insertLineBreak();
                break;
            }
            SCOPED_TRACE(testing::Message() << "script " << script << ":" << steps);
            ASSERT_EQ(view.programBytes(), engine.bytes());
            ASSERT_EQ(shownOf(view), engine.shownText());
            ASSERT_EQ(selectionOf(view), (Selection{static_cast<int>(engine.anchorOffset()),
                                                     static_cast<int>(engine.caretOffset())}));
        }
    }
}

}  // namespace
}  // namespace tavlo::platform
