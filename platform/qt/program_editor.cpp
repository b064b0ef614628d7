#include "program_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

#include "key_map.h"
#include "zoom_scale.h"

namespace tavlo::platform {

namespace {

using editor::EditOutcome;
using editor::KeyEdit;

constexpr int kFontPointSize = 10;
constexpr int kTabStopColumns = 8;

std::u16string_view viewOf(QStringView text) { return {text.utf16(), static_cast<std::size_t>(text.size())}; }

QString toQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view bytesOf(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

std::size_t offsetOf(int position) { return position < 0 ? 0 : static_cast<std::size_t>(position); }

int positionOf(std::size_t offset) { return static_cast<int>(offset); }

QMimeData* mimeDataOf(const editor::EditorClip& clip)
{
    auto* mime = new QMimeData;
    mime->setText(toQString(clip.text));
    mime->setData(QLatin1String(ProgramEditor::kByteMimeType),
                  QByteArray(clip.bytes.data(), static_cast<qsizetype>(clip.bytes.size())));
    return mime;
}

// The key as the engine's key map names it.
editor::Key keyOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return editor::Key::Return;
    case Qt::Key_Backspace:
        return editor::Key::Backspace;
    case Qt::Key_Delete:
        return editor::Key::Delete;
    case Qt::Key_Insert:
        return editor::Key::Insert;
    // Shift+Tab arrives as a key of its own.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return editor::Key::Tab;
    case Qt::Key_A:
        return editor::Key::A;
    case Qt::Key_C:
        return editor::Key::C;
    case Qt::Key_V:
        return editor::Key::V;
    case Qt::Key_X:
        return editor::Key::X;
    case Qt::Key_Y:
        return editor::Key::Y;
    case Qt::Key_Z:
        return editor::Key::Z;
    default:
        return editor::Key::Other;
    }
}

editor::Modifiers modifiersOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return {.shift = modifiers.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab,
            .control = modifiers.testFlag(Qt::ControlModifier),
            .alt = modifiers.testFlag(Qt::AltModifier)};
}

// Qt's own test for a key press that types its text, which it makes after
// every key binding: only those keys take the typed path.
bool typesText(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format) {
        return true;
    }
    // A key of the keypad is held with Ctrl like any other.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c.isHighSurrogate();
}

// Ctrl held with a key of the keypad that has a character.
bool ctrlOnKeypad(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::KeypadModifier;
    return (event.modifiers() & both) == both && !event.text().isEmpty() && event.text().front().isPrint();
}

// The keys Qt's editor would edit the document with on its own; the key
// map leaves them to nobody, so they do nothing here.
bool editsInToolkit(const QKeyEvent& event)
{
    static constexpr QKeySequence::StandardKey kEdits[] = {
        QKeySequence::Undo,           QKeySequence::Redo,
        QKeySequence::Cut,            QKeySequence::Paste,
        QKeySequence::Delete,         QKeySequence::Backspace,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteCompleteLine,
        QKeySequence::InsertLineSeparator, QKeySequence::InsertParagraphSeparator,
    };
    return std::any_of(std::begin(kEdits), std::end(kEdits),
                       [&event](QKeySequence::StandardKey key) { return event.matches(key); });
}

}  // namespace

ProgramEditor::ProgramEditor(int byteLimit, QWidget* parent)
    : QPlainTextEdit(parent), model_(static_cast<std::size_t>(byteLimit))
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Long lines scroll sideways with the caret, without a scroll bar that
    // would also take rows from the view.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(programFont());
    setTabStopDistance(kTabStopColumns * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    // The engine keeps the history; Qt's would only hold the view's edits.
    document()->setUndoRedoEnabled(false);
    // A change the engine did not report came from the toolkit's own
    // handling. A removal is what a drag moved out to another program
    // leaves, and the engine deletes the same text; anything else is put
    // back. Either way the engine's text is shown again once Qt has finished
    // with the document, so that the widget never shows what the bytes do
    // not hold.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        if (showing_ || (removed == 0 && added == 0)) {
            return;
        }
        if (added == 0 && !repairQueued_) {
            model_.selectOffsets(offsetOf(position), offsetOf(position + removed));
            model_.deleteSelection();
        }
        if (repairQueued_) {
            return;
        }
        repairQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                repairQueued_ = false;
                showWholeText();
            },
            Qt::QueuedConnection);
    });
}

QFont ProgramEditor::programFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(kFontPointSize);
    return font;
}

void ProgramEditor::setZoom(int percent)
{
    QFont font = programFont();
    font.setPointSize(zoomed(kFontPointSize, percent));
    setFont(font);
    setTabStopDistance(kTabStopColumns * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    checkView();
}

bool ProgramEditor::setProgramBytes(std::string_view bytes)
{
    releaseSelection();
    const bool whole = model_.setBytes(bytes);
    showWholeText();
    moveCursor(QTextCursor::Start);
    checkView();
    return whole;
}

void ProgramEditor::showWholeText()
{
    model_.takeShownChange();
    {
        const QScopedValueRollback<bool> showing(showing_, true);
        setPlainText(toQString(model_.shownText()));
    }
    QTextCursor cursor(document());
    cursor.setPosition(positionOf(model_.anchorOffset()));
    cursor.setPosition(positionOf(model_.caretOffset()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void ProgramEditor::takeSelection()
{
    const QTextCursor cursor = textCursor();
    model_.selectOffsets(offsetOf(cursor.anchor()), offsetOf(cursor.position()));
}

// Every edit shows as one replacement in the lines it touched, which the
// engine has already re-read as their bytes read, and leaves the caret's
// line in view. Only an edit scrolls, so that a key that changes nothing
// never pulls the view back to the caret.
bool ProgramEditor::showEdit(EditOutcome outcome)
{
    const std::optional<editor::ShownChange> change = model_.takeShownChange();
    if (change) {
        showChange(*change);
    }
    QTextCursor cursor(document());
    cursor.setPosition(positionOf(model_.anchorOffset()));
    cursor.setPosition(positionOf(model_.caretOffset()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    if (editor::wantsBeep(outcome)) {
        QApplication::beep();
    }
    if (change) {
        ensureCursorVisible();
    }
    return editor::changedText(outcome);
}

// The lines the engine replaced, of which only the part between what the
// old and the new lines begin and end with is put into the document: Qt
// then lays out and repaints as little as after an edit of its own (a key
// replaces one character, not its line).
void ProgramEditor::showChange(const editor::ShownChange& change)
{
    QString old;
    QTextBlock block = document()->findBlock(positionOf(change.from));
    for (std::size_t i = 0; i < change.removedLines && block.isValid(); ++i, block = block.next()) {
        if (i > 0) {
            old += QLatin1Char('\n');
        }
        old += block.text();
    }
    const QString now = toQString(model_.shownLines(change.firstLine, change.insertedLines));
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(old.size(), now.size());
    while (prefix < shorter && old[prefix] == now[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
        ++suffix;
    }
    const QScopedValueRollback<bool> showing(showing_, true);
    QTextCursor part(document());
    const int from = positionOf(change.from) + static_cast<int>(prefix);
    part.setPosition(from);
    part.setPosition(from + static_cast<int>(old.size() - prefix - suffix), QTextCursor::KeepAnchor);
    part.insertText(now.mid(prefix, now.size() - prefix - suffix));
}

bool ProgramEditor::insertTypedText(QStringView text)
{
    takeSelection();
    return showEdit(model_.insertTyped(viewOf(text)));
}

void ProgramEditor::undo()
{
    showEdit(model_.undo());
}

void ProgramEditor::redo()
{
    showEdit(model_.redo());
}

void ProgramEditor::cut()
{
    takeSelection();
    if (model_.selection().empty()) {
        return;
    }
    QApplication::clipboard()->setMimeData(mimeDataOf(model_.copy()));
    showEdit(model_.deleteSelection());
}

void ProgramEditor::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const KeyEdit edit = editor::keyEdit(keyOf(*event), modifiersOf(*event));
    event->accept();
    switch (edit) {
    case KeyEdit::None:
        if (typesText(*event)) {
            insertTypedText(event->text());
        } else if (ctrlOnKeypad(*event)) {
            // Ctrl with a key of the keypad types nothing, and the key goes
            // on to the window; the base class would type its character,
            // around the engine.
            event->ignore();
        } else if (!editsInToolkit(*event)) {
            // Moving the caret and scrolling are the toolkit's.
            QPlainTextEdit::keyPressEvent(event);
        }
        return;
    case KeyEdit::Cut:
        cut();
        return;
    case KeyEdit::Copy:
        copy();
        return;
    case KeyEdit::Paste:
        paste();
        return;
    case KeyEdit::FocusPrevious:
        // QPlainTextEdit keeps the focus while it is editable; the widget's
        // own rule moves it as Shift+Tab does in a dialog.
        QWidget::focusNextPrevChild(false);
        return;
    default:
        takeSelection();
        showEdit(editor::applyKeyEdit(model_, edit));
        return;
    }
}

void ProgramEditor::inputMethodEvent(QInputMethodEvent* event)
{
    if (isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QTextCursor target = inputTarget();
    releaseSelection();
    if (!event->commitString().isEmpty() || event->replacementLength() != 0) {
        // The commit replaces the selection, or the range the input method
        // names around the caret.
        QTextCursor range = target;
        if (event->replacementStart() != 0 || event->replacementLength() != 0) {
            const int end = document()->characterCount() - 1;
            const int start = std::clamp(target.position() + event->replacementStart(), 0, end);
            range.setPosition(start);
            range.setPosition(std::clamp(start + event->replacementLength(), 0, end), QTextCursor::KeepAnchor);
        }
        model_.selectOffsets(offsetOf(target.anchor()), offsetOf(target.position()));
        const editor::TextSelection over{model_.positionAt(offsetOf(range.anchor())),
                                         model_.positionAt(offsetOf(range.position()))};
        if (showEdit(model_.commitComposition(viewOf(event->commitString()), over))) {
            target = textCursor();
        }
    }
    // Qt's editor removes the selection whenever the pre-edit text changes,
    // so it only ever sees the caret; the selection comes back once nothing
    // is composed, or stays held for the next commit.
    const QTextCursor current = textCursor();
    if (current.hasSelection() || current.position() != target.position()) {
        QTextCursor caret = target;
        caret.clearSelection();
        setTextCursor(caret);
    }
    {
        // Showing pre-edit text marks its line as changed without changing
        // a character.
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        const QScopedValueRollback<bool> showing(showing_, true);
        QPlainTextEdit::inputMethodEvent(&preedit);
    }
    if (target.hasSelection()) {
        if (event->preeditString().isEmpty()) {
            setTextCursor(target);
        } else {
            holdSelection(target);
        }
    }
    event->accept();
}

QTextCursor ProgramEditor::inputTarget() const
{
    QTextCursor cursor = textCursor();
    if (heldSelection_ && !cursor.hasSelection() && cursor.position() == heldSelection_->position &&
        model_.revision() == heldSelection_->revision) {
        cursor.setPosition(heldSelection_->anchor);
        cursor.setPosition(heldSelection_->position, QTextCursor::KeepAnchor);
    }
    return cursor;
}

void ProgramEditor::holdSelection(const QTextCursor& selection)
{
    heldSelection_ = HeldSelection{selection.anchor(), selection.position(), model_.revision()};
    // The held text looks selected, as it will be replaced.
    QTextEdit::ExtraSelection shown;
    shown.cursor = selection;
    shown.format.setBackground(palette().brush(QPalette::Highlight));
    shown.format.setForeground(palette().brush(QPalette::HighlightedText));
    setExtraSelections({shown});
}

void ProgramEditor::releaseSelection()
{
    if (heldSelection_) {
        heldSelection_.reset();
        setExtraSelections({});
    }
}

bool ProgramEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(QLatin1String(kByteMimeType)) || QPlainTextEdit::canInsertFromMimeData(source);
}

// A paste: the exact bytes when it comes from a program editor, else plain
// text from elsewhere.
void ProgramEditor::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly()) {
        return;
    }
    takeSelection();
    const QLatin1String byteFormat(kByteMimeType);
    if (source->hasFormat(byteFormat)) {
        showEdit(model_.pasteBytes(bytesOf(source->data(byteFormat))));
    } else {
        showEdit(model_.pasteText(viewOf(source->text())));
    }
}

QMimeData* ProgramEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    return mimeDataOf(model_.copy(editor::TextSelection{model_.positionAt(offsetOf(cursor.anchor())),
                                                        model_.positionAt(offsetOf(cursor.position()))}));
}

void ProgramEditor::dropEvent(QDropEvent* event)
{
    // The drop caret Qt shows while dragging goes either way.
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);
    const QMimeData* dropped = event->mimeData();
    if (isReadOnly() || !canInsertFromMimeData(dropped)) {
        event->ignore();
        return;
    }
    takeSelection();
    const editor::TextPosition at =
        model_.positionAt(offsetOf(cursorForPosition(event->position().toPoint()).position()));
    const bool moveWithin = event->source() == viewport() && event->dropAction() == Qt::MoveAction;
    const QLatin1String byteFormat(kByteMimeType);
    EditOutcome outcome = EditOutcome::Unchanged;
    if (moveWithin) {
        outcome = model_.moveSelection(at);
    } else if (dropped->hasFormat(byteFormat)) {
        outcome = model_.dropBytes(at, bytesOf(dropped->data(byteFormat)));
    } else {
        outcome = model_.dropText(at, viewOf(dropped->text()));
    }
    // Whoever drags text away from another program deletes it there once
    // the drop is accepted, so a drop that did not go in is refused.
    if (outcome == EditOutcome::RefusedTooLong || outcome == EditOutcome::RefusedUnheld) {
        showEdit(outcome);
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    showEdit(outcome);
    setFocus(Qt::MouseFocusReason);
}

// The toolkit's menu, its edits carried out by the engine: undo and redo
// by its history, cut, paste and delete on the selection it is told of.
void ProgramEditor::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    const auto rewire = [this, menu](const char* name, auto&& action, std::optional<bool> enabled) {
        if (QAction* item = menu->findChild<QAction*>(QLatin1String(name))) {
            item->disconnect();
            connect(item, &QAction::triggered, this, action);
            if (enabled) {
                item->setEnabled(*enabled);
            }
        }
    };
    if (!isReadOnly()) {
        rewire("edit-undo", [this] { undo(); }, canUndo());
        rewire("edit-redo", [this] { redo(); }, canRedo());
        rewire("edit-cut", [this] { cut(); }, std::nullopt);
        rewire("edit-delete",
               [this] {
                   takeSelection();
                   showEdit(model_.deleteSelection());
               },
               std::nullopt);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

int ProgramEditor::firstVisibleLine() const { return currentView().firstLine; }
int ProgramEditor::fullyVisibleRows() const { return currentView().rows; }
int ProgramEditor::firstRowTop() const { return currentView().top; }
int ProgramEditor::rowPitch() const { return currentView().pitch; }

ProgramEditor::View ProgramEditor::currentView() const
{
    View view;
    const QTextBlock first = firstVisibleBlock();
    view.firstLine = first.blockNumber();
    // Asking for the geometry lays the block out, so its line exists below.
    const int topInViewport = qRound(blockBoundingGeometry(first).translated(contentOffset()).top());
    view.top = viewport()->geometry().top() + topInViewport;
    // Every row has the height of a line, as the plain text layout stacks
    // them; the last block's rectangle also holds the bottom margin, so the
    // line is asked rather than the block.
    const QTextLayout* layout = first.layout();
    if (layout != nullptr && layout->lineCount() > 0) {
        const QTextLine line = layout->lineAt(0);
        view.pitch = qRound(line.height()) + (line.leading() < 0 ? qCeil(line.leading()) : 0);
    } else {
        view.pitch = fontMetrics().height();
    }
    view.rows = view.pitch > 0 ? std::max(0, (viewport()->height() - topInViewport) / view.pitch) : 0;
    return view;
}

void ProgramEditor::checkView()
{
    const View now = currentView();
    if (now != lastView_) {
        lastView_ = now;
        emit viewChanged();
    }
}

void ProgramEditor::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    checkView();
}

// Every way of scrolling ends here: the scroll bar's clicks and drags, the
// wheel, keys, a selection dragged past the edge, a text set from outside.
void ProgramEditor::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    checkView();
}

void ProgramEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    lastView_ = currentView();
    emit viewChanged();
}

}  // namespace tavlo::platform
