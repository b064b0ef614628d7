#include "program_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <iterator>
#include <utility>

#include "key_map.h"
#include "zoom_scale.h"

namespace tavlo::platform {

namespace {

using editor::EditOutcome;
using editor::Key;
using editor::KeyEdit;

constexpr int kFontPointSize = 10;
constexpr int kTabStopColumns = 8;

std::u16string_view viewOf(QStringView text) { return {text.utf16(), static_cast<std::size_t>(text.size())}; }

QString toQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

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

// What a clipboard or a drag carries, as the engine takes it.
editor::Carried carriedOf(const QMimeData& mime)
{
    const QLatin1String format(ProgramEditor::kByteMimeType);
    const QString text = mime.text();
    editor::Carried carried{.bytes = std::nullopt, .text = std::u16string(viewOf(text))};
    if (mime.hasFormat(format)) {
        const QByteArray bytes = mime.data(format);
        carried.bytes.emplace(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return carried;
}

// The key as the engine's key map names it; Shift+Tab arrives as a key of
// its own.
Key keyOf(const QKeyEvent& event)
{
    static constexpr std::pair<int, Key> kKeys[] = {
        {Qt::Key_Return, Key::Return}, {Qt::Key_Enter, Key::Return}, {Qt::Key_Backspace, Key::Backspace},
        {Qt::Key_Delete, Key::Delete}, {Qt::Key_Insert, Key::Insert}, {Qt::Key_Tab, Key::Tab},
        {Qt::Key_Backtab, Key::Tab},   {Qt::Key_A, Key::A},           {Qt::Key_C, Key::C},
        {Qt::Key_V, Key::V},           {Qt::Key_X, Key::X},           {Qt::Key_Y, Key::Y},
        {Qt::Key_Z, Key::Z},           {Qt::Key_Left, Key::Caret},    {Qt::Key_Right, Key::Caret},
        {Qt::Key_Up, Key::Caret},      {Qt::Key_Down, Key::Caret},    {Qt::Key_Home, Key::Caret},
        {Qt::Key_End, Key::Caret},     {Qt::Key_PageUp, Key::Caret},  {Qt::Key_PageDown, Key::Caret},
    };
    const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                     [&event](const std::pair<int, Key>& key) { return key.first == event.key(); });
    return found != std::end(kKeys) ? found->second : Key::Other;
}

editor::Modifiers modifiersOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return {.shift = modifiers.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab,
            .control = modifiers.testFlag(Qt::ControlModifier),
            .alt = modifiers.testFlag(Qt::AltModifier)};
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
    setZoom(100);
    // The engine keeps the history; Qt's would only hold the view's edits.
    document()->setUndoRedoEnabled(false);
    // A change the engine did not report came from around it, as an
    // accessibility client's or another QTextCursor's edit of the document:
    // it is put back once Qt has finished with the document, so that the
    // widget never shows what the bytes do not hold. Text changes only
    // through the engine, whose paths carry every edit a user makes.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (showing_ || (removed == 0 && added == 0) || std::exchange(repairQueued_, true)) {
            return;
        }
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
    showSelection();
}

void ProgramEditor::takeSelection()
{
    const QTextCursor cursor = textCursor();
    model_.selectOffsets(offsetOf(cursor.anchor()), offsetOf(cursor.position()));
}

// Every edit shows as the least replacement the engine finds in the lines
// it touched, which it has already re-read as their bytes read: Qt then lays
// out and repaints as little as after an edit of its own. Only an edit
// scrolls, so that a key that changes nothing never pulls the view back to
// the caret.
bool ProgramEditor::showEdit(EditOutcome outcome, bool caretOnly)
{
    const std::optional<editor::ShownChange> change = model_.takeShownChange();
    if (change) {
        QTextCursor part(document());
        part.setPosition(positionOf(change->from));
        part.setPosition(positionOf(change->from + change->removedLength), QTextCursor::KeepAnchor);
        // Qt hands a selection's line breaks out as paragraph separators,
        // which no program text holds.
        const editor::ShownEdit edit =
            model_.shownEdit(*change, viewOf(part.selectedText().replace(QChar::ParagraphSeparator, u'\n')));
        part.setPosition(positionOf(edit.from));
        part.setPosition(positionOf(edit.from + edit.removedLength), QTextCursor::KeepAnchor);
        const QScopedValueRollback<bool> showing(showing_, true);
        part.insertText(toQString(edit.text));
    }
    showSelection(caretOnly);
    if (editor::wantsBeep(outcome)) {
        QApplication::beep();
    }
    if (change) {
        ensureCursorVisible();
    }
    return editor::changedText(outcome);
}

// The engine's selection, and the one a composition holds, which looks
// selected as the commit will replace it.
void ProgramEditor::showSelection(bool caretOnly)
{
    QTextCursor cursor(document());
    cursor.setPosition(positionOf(caretOnly ? model_.caretOffset() : model_.anchorOffset()));
    cursor.setPosition(positionOf(model_.caretOffset()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    QList<QTextEdit::ExtraSelection> held;
    if (const std::optional<editor::TextSelection> selection = model_.heldSelection()) {
        QTextEdit::ExtraSelection shown;
        shown.cursor = QTextCursor(document());
        shown.cursor.setPosition(positionOf(model_.offsetOf(selection->anchor)));
        shown.cursor.setPosition(positionOf(model_.offsetOf(selection->caret)), QTextCursor::KeepAnchor);
        shown.format.setBackground(palette().brush(QPalette::Highlight));
        shown.format.setForeground(palette().brush(QPalette::HighlightedText));
        held.append(shown);
    }
    setExtraSelections(held);
}

void ProgramEditor::undo() { showEdit(model_.undo()); }

void ProgramEditor::redo() { showEdit(model_.redo()); }

void ProgramEditor::cut()
{
    takeSelection();
    if (!model_.selection().empty()) {
        QApplication::clipboard()->setMimeData(mimeDataOf(model_.copy()));
        showEdit(model_.deleteSelection());
    }
}

void ProgramEditor::keyPressEvent(QKeyEvent* event)
{
    const editor::Modifiers modifiers = modifiersOf(*event);
    const KeyEdit edit = isReadOnly() ? KeyEdit::Caret : editor::keyEdit(keyOf(*event), modifiers);
    switch (edit) {
    case KeyEdit::Caret:
        QPlainTextEdit::keyPressEvent(event);
        return;
    case KeyEdit::None:
        // Any other key types its text, or goes on to the window; Qt's own
        // handling, which would edit around the engine, never sees it.
        if (editor::typesText(viewOf(event->text()), modifiers)) {
            takeSelection();
            showEdit(model_.insertTyped(viewOf(event->text())));
        } else {
            event->ignore();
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

// Qt's editor removes the selected text whenever the pre-edit text changes,
// so it is only ever shown the caret; the engine holds the selection for
// the commit while composing, and it comes back once nothing is composed.
void ProgramEditor::inputMethodEvent(QInputMethodEvent* event)
{
    if (isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QTextCursor cursor = textCursor();
    model_.selectForComposition(offsetOf(cursor.anchor()), offsetOf(cursor.position()));
    const bool composing = !event->preeditString().isEmpty();
    showEdit(model_.compose(viewOf(event->commitString()), event->replacementStart(),
                            offsetOf(event->replacementLength()), composing),
             true);
    {
        // Showing pre-edit text marks its line as changed without changing
        // a character.
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        const QScopedValueRollback<bool> showing(showing_, true);
        QPlainTextEdit::inputMethodEvent(&preedit);
    }
    if (!composing) {
        showSelection();
    }
    event->accept();
}

bool ProgramEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(QLatin1String(kByteMimeType)) || QPlainTextEdit::canInsertFromMimeData(source);
}

void ProgramEditor::insertFromMimeData(const QMimeData* source)
{
    if (!isReadOnly()) {
        takeSelection();
        showEdit(model_.paste(carriedOf(*source)));
    }
}

QMimeData* ProgramEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    return mimeDataOf(model_.copy(editor::TextSelection{model_.positionAt(offsetOf(cursor.anchor())),
                                                        model_.positionAt(offsetOf(cursor.position()))}));
}

// Qt keeps the selection on a press only where the press may start a drag
// of it; the editor then runs that drag itself.
void ProgramEditor::mousePressEvent(QMouseEvent* event)
{
    const QTextCursor before = textCursor();
    QPlainTextEdit::mousePressEvent(event);
    dragged_ = false;
    dragFrom_.reset();
    if (!isReadOnly() && event->button() == Qt::LeftButton && before.hasSelection() && textCursor() == before) {
        dragFrom_ = event->position().toPoint();
    }
}

void ProgramEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragFrom_ || !event->buttons().testFlag(Qt::LeftButton)) {
        QPlainTextEdit::mouseMoveEvent(event);
    } else if (!dragged_ &&
               (event->position().toPoint() - *dragFrom_).manhattanLength() > QApplication::startDragDistance()) {
        dragged_ = true;
        dragSelection();
    }
}

// The release that ends a drag is the drag's, where a system passes it on:
// Qt would put the caret where the press was.
void ProgramEditor::mouseReleaseEvent(QMouseEvent* event)
{
    dragFrom_.reset();
    if (!std::exchange(dragged_, false)) {
        QPlainTextEdit::mouseReleaseEvent(event);
    }
}

void ProgramEditor::dragSelection()
{
    takeSelection();
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataOf(model_.startDrag()));
    showEdit(model_.endDrag(drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction) == Qt::MoveAction));
}

void ProgramEditor::dropEvent(QDropEvent* event)
{
    // The drop caret Qt shows while dragging goes either way.
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);
    if (isReadOnly() || !canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    takeSelection();
    const editor::TextPosition at =
        model_.positionAt(offsetOf(cursorForPosition(event->position().toPoint()).position()));
    const EditOutcome outcome =
        model_.drop(at, carriedOf(*event->mimeData()), event->dropAction() == Qt::MoveAction);
    // Whoever drags text away from another program deletes it there once
    // the drop is accepted.
    if (editor::refused(outcome)) {
        event->ignore();
    } else {
        event->acceptProposedAction();
        setFocus(Qt::MouseFocusReason);
    }
    showEdit(outcome);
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
