// The user of the Qt backend's program editor: a mouse click into it, key
// events to the widget with the keyboard focus, and the widget's text and
// cursor read back.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include "editor_user.h"
#include "qt/qt_window.h"

namespace tavlo::contract {
namespace {

// Shift changes the result for Tab alone, because Qt reports Shift+Tab as Key_Backtab. Letters
// keep one code in either case, and press() passes the modifier separately. Caret and Other have
// no Qt code here and end as Key_unknown.
Qt::Key qtKeyOf(editor::Key key, bool shift)
{
    switch (key) {
    case editor::Key::Return:
        return Qt::Key_Return;
    case editor::Key::Backspace:
        return Qt::Key_Backspace;
    case editor::Key::Delete:
        return Qt::Key_Delete;
    case editor::Key::Insert:
        return Qt::Key_Insert;
    case editor::Key::Tab:
        return shift ? Qt::Key_Backtab : Qt::Key_Tab;
    case editor::Key::A:
        return Qt::Key_A;
    case editor::Key::C:
        return Qt::Key_C;
    case editor::Key::V:
        return Qt::Key_V;
    case editor::Key::X:
        return Qt::Key_X;
    case editor::Key::Y:
        return Qt::Key_Y;
    case editor::Key::Z:
        return Qt::Key_Z;
    case editor::Key::Caret:
    case editor::Key::Other:
        break;
    }
    return Qt::Key_unknown;
}

class QtEditorUser : public EditorUser {
public:
    // Has to run before the other actions, which go through the editor_ it sets. The editor is
    // found by object name, the id in decimal: id 12 looks for "12".
    void clickInto(platform::MainWindow& window, int editorId) override
    {
        QWidget* top = platform::widgetOf(window.window());
        editor_ = top->findChild<QPlainTextEdit*>(QString::number(editorId));
        if (editor_ != nullptr) {
            // A QPlainTextEdit takes mouse events on its viewport, so the click goes there and the
            // point is in viewport coordinates.
            QTest::mouseClick(editor_->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        }
    }

    void press(editor::Key key, editor::Modifiers modifiers) override
    {
        Qt::KeyboardModifiers qt;
        qt.setFlag(Qt::ShiftModifier, modifiers.shift);
        qt.setFlag(Qt::ControlModifier, modifiers.control);
        qt.setFlag(Qt::AltModifier, modifiers.alt);
        QTest::keyClick(target(), qtKeyOf(key, modifiers.shift), qt);
    }

    // A key whose text no key code names, as a keyboard layout gives it.
    void type(std::u16string_view text) override
    {
        // One event per UTF-16 unit, so a surrogate pair arrives as two. The target is looked up
        // anew each time, in case a character moves the focus.
        for (const char16_t c : text) {
            QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(target(), &event);
        }
    }

    void select(std::size_t anchor, std::size_t caret) override
    {
        QTextCursor cursor(editor_->document());
        // characterCount() includes the final paragraph separator: "ab" counts 3, so the last
        // valid position is 2, and an empty document gives 0.
        const int end = editor_->document()->characterCount() - 1;
        cursor.setPosition(std::min(static_cast<int>(anchor), end));
        // KeepAnchor holds the first position as the anchor, so the caret may lie before it.
        cursor.setPosition(std::min(static_cast<int>(caret), end), QTextCursor::KeepAnchor);
        // The cursor is a copy; the widget's selection changes only here.
        editor_->setTextCursor(cursor);
    }

    void putForeignText(std::u16string_view text) override
    {
        QApplication::clipboard()->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }

    std::u16string shownText() const override
    {
        const QString text = editor_->toPlainText();
        return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
    }

    std::pair<std::size_t, std::size_t> selection() const override
    {
        const QTextCursor cursor = editor_->textCursor();
        // Start never exceeds end, so the direction is lost: select(5, 2) reads back as 2 and 5.
        return {static_cast<std::size_t>(cursor.selectionStart()), static_cast<std::size_t>(cursor.selectionEnd())};
    }

private:
    // Keys go to the widget with the keyboard focus in the editor's window.
    QWidget* target() const
    {
        // Asked of the window rather than the application, so it gives an answer even while the
        // window is inactive.
        QWidget* focused = editor_->window()->focusWidget();
        return focused != nullptr ? focused : editor_;
    }

    // Null until clickInto() finds the editor; the widget tree owns it.
    QPlainTextEdit* editor_ = nullptr;
};

}  // namespace

std::unique_ptr<EditorUser> makeEditorUser() { return std::make_unique<QtEditorUser>(); }

}  // namespace tavlo::contract
