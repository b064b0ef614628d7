// The user of the Qt backend's program editor: a mouse click into it, key
// events to the widget with the keyboard focus, input method events as the
// platform's input context sends them to the focus widget, drops as the
// toolkit delivers them to the widget under the mouse, and the widget's
// text and cursor read back.
//
// The offscreen platform the contract runs on has no drag of its own: it
// ends every drag at once, unaccepted, before a single drag event is sent.
// A drag within the editor therefore cannot run there; text from another
// program is dropped by the drag events the toolkit would send for it.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWindow>

#include "editor_user.h"
#include "qt/qt_window.h"

namespace tavlo::contract {
namespace {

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
    void clickInto(platform::MainWindow& window, int editorId) override
    {
        QWidget* top = platform::widgetOf(window.window());
        editor_ = top->findChild<QPlainTextEdit*>(QString::number(editorId));
        if (editor_ != nullptr) {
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
        for (const char16_t c : text) {
            QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(target(), &event);
        }
    }

    void select(std::size_t anchor, std::size_t caret) override
    {
        QTextCursor cursor(editor_->document());
        const int end = editor_->document()->characterCount() - 1;
        cursor.setPosition(std::min(static_cast<int>(anchor), end));
        cursor.setPosition(std::min(static_cast<int>(caret), end), QTextCursor::KeepAnchor);
        editor_->setTextCursor(cursor);
    }

    void putForeignText(std::u16string_view text) override
    {
        QApplication::clipboard()->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }

    // The pre-edit text with the caret after it, underlined, as input
    // methods send it.
    void compose(std::u16string_view preedit) override
    {
        const QString text = qStringOf(preedit);
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        const QList<QInputMethodEvent::Attribute> attributes = {
            {QInputMethodEvent::Cursor, static_cast<int>(text.size()), 1},
            {QInputMethodEvent::TextFormat, 0, static_cast<int>(text.size()), underlined},
        };
        QInputMethodEvent event(text, attributes);
        QApplication::sendEvent(target(), &event);
    }

    // The commit comes with an empty pre-edit text, which ends composing.
    void commit(std::u16string_view text) override
    {
        QInputMethodEvent event(QString(), {});
        event.setCommitString(qStringOf(text));
        QApplication::sendEvent(target(), &event);
    }

    void cancelComposition() override
    {
        QInputMethodEvent event(QString(), {});
        QApplication::sendEvent(target(), &event);
    }

    std::u16string preedit() const override
    {
        const QTextLayout* layout = editor_->textCursor().block().layout();
        const QString text = layout != nullptr ? layout->preeditAreaText() : QString();
        return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
    }

    // The button pressed on the selection's first character and the mouse
    // moved with it held: the toolkit starts its drag, which runs a loop of
    // its own, and the rest of the gesture (the mouse over the target, let
    // go there) comes to that loop as the mouse's next events.
    void dragSelection(std::size_t to, bool copying) override
    {
        // As the platform gives the mouse: to the window, which hands it
        // to the widget under it.
        QWidget* viewport = editor_->viewport();
        QWindow* window = viewport->window()->windowHandle();
        const auto inWindow = [viewport](QPoint point) { return viewport->mapTo(viewport->window(), point); };
        const QPoint press = inWindow(pointInside(selection().first));
        const QPoint target = inWindow(pointOf(to));
        const Qt::KeyboardModifiers held = copying ? Qt::ControlModifier : Qt::NoModifier;
        QTest::mousePress(window, Qt::LeftButton, held, press);
        // Queued after the press has been handled, so that it comes to the
        // first loop after the move: the drag's, once the move started it.
        QMetaObject::invokeMethod(
            viewport,
            [window, target, held] {
                QTest::mouseEvent(QTest::MouseMove, window, Qt::NoButton, held, target);
                QTest::mouseRelease(window, Qt::LeftButton, held, target);
            },
            Qt::QueuedConnection);
        QTest::mouseEvent(QTest::MouseMove, window, Qt::NoButton, held,
                          press + QPoint(0, QApplication::startDragDistance() + 1));
        // The release the drag's loop held back comes once the loop is over.
        QApplication::processEvents();
    }

    std::string cannot(Gesture gesture) const override
    {
        return gesture == Gesture::DragWithin && QGuiApplication::platformName() == QLatin1String("offscreen")
                   ? "Qt's offscreen platform ends every drag at once, unaccepted, before any drag event "
                     "(the test runs again on the minimal platform, which drags)"
                   : "";
    }

    // Another program's text under the mouse as it enters, moves over the
    // place and is let go there: a move, as a drag of selected text is.
    void dropForeignText(std::u16string_view text, std::size_t at) override
    {
        QMimeData dropped;
        dropped.setText(qStringOf(text));
        const QPoint point = pointOf(at);
        QWidget* viewport = editor_->viewport();
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        dropTaken_ = false;
        if (move.isAccepted()) {
            QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
            dropTaken_ = drop.isAccepted();
        }
    }

    std::optional<bool> lastDropTaken() const override { return dropTaken_; }

    std::u16string shownText() const override
    {
        const QString text = editor_->toPlainText();
        return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
    }

    std::pair<std::size_t, std::size_t> selection() const override
    {
        const QTextCursor cursor = editor_->textCursor();
        return {static_cast<std::size_t>(cursor.selectionStart()), static_cast<std::size_t>(cursor.selectionEnd())};
    }

private:
    static QString qStringOf(std::u16string_view text)
    {
        return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    }

    // The middle of the caret's place before the character at `offset`, in
    // the viewport, where the toolkit finds that offset again.
    QPoint pointOf(std::size_t offset) const
    {
        QTextCursor cursor(editor_->document());
        cursor.setPosition(std::min(static_cast<int>(offset), editor_->document()->characterCount() - 1));
        return editor_->cursorRect(cursor).center();
    }

    // Halfway across the character at `offset`.
    QPoint pointInside(std::size_t offset) const
    {
        const QPoint before = pointOf(offset);
        return {(before.x() + pointOf(offset + 1).x()) / 2, before.y()};
    }

    // Keys go to the widget with the keyboard focus in the editor's window.
    QWidget* target() const
    {
        QWidget* focused = editor_->window()->focusWidget();
        return focused != nullptr ? focused : editor_;
    }

    QPlainTextEdit* editor_ = nullptr;
    bool dropTaken_ = false;
};

}  // namespace

std::unique_ptr<EditorUser> makeEditorUser() { return std::make_unique<QtEditorUser>(); }

}  // namespace tavlo::contract
