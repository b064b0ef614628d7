#include "program_editor.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <vector>

#include "cp932.h"
#include "zoom_scale.h"

namespace tavlo::platform {

namespace {

constexpr int kFontPointSize = 10;
constexpr int kTabStopColumns = 8;

// The character format property that marks a block separator as a bare LF;
// unmarked separators are CR LF, which is what Return types. The mark is on
// the separator character itself, which Qt's undo history keeps, and which
// goes wherever its break goes: Qt keeps or drops a block's own format by
// rules of its own when lines are joined (removing a whole line, or the
// break after an empty one, keeps the format of the line below), so a block
// format would end up describing the wrong break.
constexpr int kBareLfProperty = QTextFormat::UserProperty + 0x7A0;

QTextCharFormat separatorFormat(LineBreak lineBreak)
{
    QTextCharFormat format;
    if (lineBreak == LineBreak::Lf) {
        format.setProperty(kBareLfProperty, true);
    }
    return format;
}

std::u16string_view viewOf(const QString& text)
{
    return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

QString toQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Which separators are bare LFs. The separator before a block is the last
// character of the block above, and the block's character format is that
// separator's; the first block's describes no break. Formats are looked up
// by their index in the document's collection, which a block gives much
// faster than the format itself.
class BreakKinds {
public:
    explicit BreakKinds(const QTextDocument& document)
    {
        const QList<QTextFormat> formats = document.allFormats();
        bareLf_.reserve(static_cast<std::size_t>(formats.size()));
        for (const QTextFormat& format : formats) {
            bareLf_.push_back(format.boolProperty(kBareLfProperty));
        }
    }

    LineBreak before(const QTextBlock& block) const
    {
        const auto index = static_cast<std::size_t>(block.charFormatIndex());
        return index < bareLf_.size() && bareLf_[index] ? LineBreak::Lf : LineBreak::CrLf;
    }

private:
    std::vector<bool> bareLf_;
};

// Hands the text of the document positions [from, to) to `visit`, block by
// block: each piece of a block's text with the break that precedes it in the
// range, LineBreak::None for the first piece. The whole text is read at once,
// which costs less than reading each block's.
template <class Visit>
void visitRange(const QTextDocument& document, int from, int to, Visit&& visit)
{
    const QString raw = document.toRawText();
    const std::u16string_view all = viewOf(raw);
    const BreakKinds kinds(document);
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int position = block.position();
        const int begin = std::max(from, position);
        const int end = std::min(to, position + block.length() - 1);
        const std::u16string_view piece =
            end > begin ? all.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin))
                        : std::u16string_view();
        visit(piece, position > from ? kinds.before(block) : LineBreak::None);
    }
}

std::string bytesBetween(const QTextDocument& document, int from, int to)
{
    std::string bytes;
    visitRange(document, from, to, [&bytes](std::u16string_view text, LineBreak before) {
        bytes += lineBreakBytes(before);
        cp932::appendEncoded(text, bytes);
    });
    return bytes;
}

std::size_t byteCountBetween(const QTextDocument& document, int from, int to)
{
    std::size_t count = 0;
    visitRange(document, from, to, [&count](std::u16string_view text, LineBreak before) {
        count += lineBreakBytes(before).size() + cp932::encodedLength(text);
    });
    return count;
}

// What pasted or dropped data stands for: the exact bytes when it comes
// from a program editor, else plain text, typed.
TypedLines insertedLines(const QMimeData& source)
{
    const QLatin1String byteFormat(ProgramEditor::kByteMimeType);
    if (source.hasFormat(byteFormat)) {
        const QByteArray bytes = source.data(byteFormat);
        return {splitLines({bytes.constData(), static_cast<std::size_t>(bytes.size())}), false};
    }
    const QString text = source.text();
    return typedLines({QStringView(text).utf16(), static_cast<std::size_t>(text.size())});
}

int documentEnd(const QTextDocument& document)
{
    return document.characterCount() - 1;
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
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c.isHighSurrogate() || c == QLatin1Char('\t');
}

// Return and Enter, with Shift too, which Qt would otherwise turn into a
// line separator inside the line.
bool breaksLine(const QKeyEvent& event)
{
    const bool returnKey = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers others = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return returnKey && others == Qt::NoModifier;
}

}  // namespace

ProgramEditor::ProgramEditor(int byteLimit, QWidget* parent) : QPlainTextEdit(parent), byteLimit_(byteLimit)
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
    // Any change the insertion path did not make itself, undo included,
    // leaves the count to be made afresh.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        // Showing pre-edit text marks its line as changed without changing
        // a character.
        if (showingPreedit_) {
            return;
        }
        ++contentRevision_;
        byteCount_.reset();
        noteEdit(position, position + added);
    });
}

void ProgramEditor::noteEdit(int from, int to)
{
    if (normalizing_) {
        return;
    }
    const bool first = editFrom_ < 0;
    editFrom_ = first ? from : std::min(editFrom_, from);
    editTo_ = first ? to : std::max(editTo_, to);
}

// Everything a user's key, paste, drop or composition does is one undo
// step, the redisplay of the lines it touched included, and leaves the
// caret's line in view.
//
// Inside an edit block Qt keeps each edited line's old layout until the
// block ends, and bringing the caret into view there reads it: with the
// caret out of sight at the end of a line that has grown (Backspace at the
// top row joins two lines so), Qt asks for a text line that does not exist
// and crashes. The lines an edit can reach, those at either end of the
// selection and their neighbours, therefore start with no layout, which Qt
// then makes afresh from their current text.
class ProgramEditor::UserEdit {
public:
    // The block starts at the caret, which is where undo puts it back.
    explicit UserEdit(ProgramEditor& editor)
        : editor_(editor), cursor_(editor.textCursor()), revision_(editor.contentRevision_)
    {
        const QTextDocument& document = *editor.document();
        for (const int end : {cursor_.selectionStart(), cursor_.selectionEnd()}) {
            const QTextBlock block = document.findBlock(end);
            for (const QTextBlock& line : {block.previous(), block, block.next()}) {
                if (line.isValid()) {
                    line.layout()->clearLayout();
                }
            }
        }
        cursor_.beginEditBlock();
    }
    ~UserEdit()
    {
        editor_.showEditedLinesAsTheyRead();
        cursor_.endEditBlock();
        // Qt lays out an edit and widens the scroll range only when the
        // outermost edit block ends, and it has brought the caret into view
        // before that, clamped to the old range: a line added below the last
        // one would stay out of sight. Only an edit scrolls here, so that a
        // key that changes nothing never pulls the view back to the caret.
        if (editor_.contentRevision_ != revision_) {
            editor_.ensureCursorVisible();
        }
    }
    UserEdit(const UserEdit&) = delete;
    UserEdit& operator=(const UserEdit&) = delete;

private:
    ProgramEditor& editor_;
    QTextCursor cursor_;
    std::uint64_t revision_;
};

// Only a placeholder can read back as something else once an edit has put
// it beside other text: a lone lead byte's placeholder followed by a
// character that completes a double-byte code, or half of a duplicate code
// left alone. Every other character is one whose bytes read back as itself
// wherever it stands. Such lines are shown as their bytes read, so that the
// editor never shows what a save and a reopen would not give back; the bytes
// themselves do not change, and the change joins the edit's undo step.
void ProgramEditor::showEditedLinesAsTheyRead()
{
    if (editFrom_ < 0) {
        return;
    }
    QTextDocument* doc = document();
    const int last = std::min(editTo_, doc->characterCount() - 1);
    QTextBlock block = doc->findBlock(std::max(0, editFrom_));
    editFrom_ = editTo_ = -1;
    for (; block.isValid() && block.position() <= last; block = block.next()) {
        const QString text = block.text();
        const std::u16string_view shown = viewOf(text);
        if (std::none_of(shown.begin(), shown.end(), cp932::isPlaceholder)) {
            continue;
        }
        const std::string bytes = cp932::encode(shown);
        const std::u16string read = cp932::decode(bytes);
        if (read == shown) {
            continue;
        }
        // The caret keeps its place in the bytes, rounded up to a whole
        // character where it stood inside one that the bytes now form.
        QTextCursor caret = textCursor();
        const bool caretHere = caret.block() == block;
        const std::size_t caretBytes =
            caretHere ? cp932::encodedLength(shown.substr(0, static_cast<std::size_t>(caret.positionInBlock()))) : 0;

        normalizing_ = true;
        QTextCursor line(block);
        line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        line.insertText(toQString(read), QTextCharFormat());
        normalizing_ = false;

        if (caretHere) {
            std::size_t characters = 0;
            for (std::size_t counted = 0; characters < read.size() && counted < caretBytes; ++characters) {
                counted += cp932::encodedLength(std::u16string_view(read).substr(characters, 1));
            }
            caret.setPosition(block.position() + static_cast<int>(characters));
            setTextCursor(caret);
        }
    }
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
    const bool whole = bytes.size() <= static_cast<std::size_t>(byteLimit_);
    const std::vector<EditorLine> lines = splitLines(bytes.substr(0, static_cast<std::size_t>(byteLimit_)));
    QTextDocument* doc = document();
    // Opening a text is no edit to undo.
    doc->setUndoRedoEnabled(false);
    clear();
    QTextCursor cursor(doc);
    // One edit block lays the text out once, not once for each line.
    cursor.beginEditBlock();
    const QTextCharFormat plain;
    const QTextCharFormat bareLf = separatorFormat(LineBreak::Lf);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            cursor.insertBlock(QTextBlockFormat(), lines[i - 1].lineBreak == LineBreak::Lf ? bareLf : plain);
        }
        cursor.insertText(toQString(lines[i].text), plain);
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    moveCursor(QTextCursor::Start);
    checkView();
    return whole;
}

std::string ProgramEditor::programBytes() const
{
    return bytesBetween(*document(), 0, documentEnd(*document()));
}

int ProgramEditor::byteCount() const
{
    if (!byteCount_) {
        byteCount_ = static_cast<int>(byteCountBetween(*document(), 0, documentEnd(*document())));
    }
    return *byteCount_;
}

bool ProgramEditor::insertTypedText(QStringView text)
{
    const UserEdit edit(*this);
    return replaceSelection(textCursor(), typedLines({text.utf16(), static_cast<std::size_t>(text.size())}),
                            Unheld::RefuseAll);
}

bool ProgramEditor::replaceSelection(QTextCursor cursor, const TypedLines& typed, Unheld unheld)
{
    const std::vector<EditorLine>& lines = typed.lines;
    if (typed.refusedAny && unheld == Unheld::RefuseAll) {
        QApplication::beep();
        return false;
    }
    const int removed = cursor.hasSelection() ? static_cast<int>(byteCountBetween(
                                                    *document(), cursor.selectionStart(), cursor.selectionEnd()))
                                              : 0;
    const auto added = static_cast<int>(byteLength(lines));
    const int count = byteCount() - removed + added;
    if (count > byteLimit_) {
        QApplication::beep();
        return false;
    }
    if (typed.refusedAny) {
        QApplication::beep();
    }
    // A paste left with nothing to insert leaves the selection as it was;
    // an input method may still remove text around the caret with an empty
    // commit.
    const bool nothingToInsert = lines.size() == 1 && lines.front().text.empty();
    if (nothingToInsert && (typed.refusedAny || !cursor.hasSelection())) {
        return !typed.refusedAny;
    }

    // One edit block: the insertion, breaks and all, is one step to undo.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Text never takes a separator's mark, so that nothing Qt derives from
    // the format next to the caret can turn a new break into a bare LF.
    const QTextCharFormat plain;
    cursor.insertText(toQString(lines.front().text), plain);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        cursor.insertBlock(QTextBlockFormat(), separatorFormat(lines[i - 1].lineBreak));
        cursor.insertText(toQString(lines[i].text), plain);
    }
    cursor.endEditBlock();
    // Bytes add up piece by piece, so the count needs no second pass.
    byteCount_ = count;
    setTextCursor(cursor);
    return !typed.refusedAny;
}

void ProgramEditor::keyPressEvent(QKeyEvent* event)
{
    // Undo and redo only go back to states that were shown as they read.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        QPlainTextEdit::keyPressEvent(event);
        editFrom_ = editTo_ = -1;
        return;
    }
    const UserEdit edit(*this);
    if (!isReadOnly()) {
        if (breaksLine(*event)) {
            insertTypedText(u"\r\n");
            event->accept();
            return;
        }
        if (typesText(*event)) {
            insertTypedText(event->text());
            event->accept();
            return;
        }
    }
    // Ctrl with a key of the keypad types nothing, and the key goes on to
    // the window; the base class would type its character, around the byte
    // path.
    const Qt::KeyboardModifiers ctrlOnKeypad = Qt::ControlModifier | Qt::KeypadModifier;
    if ((event->modifiers() & ctrlOnKeypad) == ctrlOnKeypad && !event->text().isEmpty() &&
        event->text().front().isPrint()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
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
        // names around the caret, and takes the typed path.
        const UserEdit edit(*this);
        QTextCursor range = target;
        if (event->replacementStart() != 0 || event->replacementLength() != 0) {
            const int end = documentEnd(*document());
            const int start = std::clamp(target.position() + event->replacementStart(), 0, end);
            range.setPosition(start);
            range.setPosition(std::clamp(start + event->replacementLength(), 0, end), QTextCursor::KeepAnchor);
        }
        const QString commit = event->commitString();
        if (replaceSelection(range, typedLines({QStringView(commit).utf16(), static_cast<std::size_t>(commit.size())}),
                             Unheld::RefuseAll)) {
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
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        const QScopedValueRollback<bool> showing(showingPreedit_, true);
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
        contentRevision_ == heldSelection_->revision) {
        cursor.setPosition(heldSelection_->anchor);
        cursor.setPosition(heldSelection_->position, QTextCursor::KeepAnchor);
    }
    return cursor;
}

void ProgramEditor::holdSelection(const QTextCursor& selection)
{
    heldSelection_ = HeldSelection{selection.anchor(), selection.position(), contentRevision_};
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

void ProgramEditor::insertFromMimeData(const QMimeData* source)
{
    const UserEdit edit(*this);
    // A drop that moves text within the editor has removed it already, in an
    // edit block of Qt's that holds back the change signal until the end.
    byteCount_.reset();
    replaceSelection(textCursor(), insertedLines(*source), Unheld::LeftOut);
}

void ProgramEditor::dropEvent(QDropEvent* event)
{
    const UserEdit edit(*this);
    // Whoever drags text away from another program deletes it there once
    // the drop is accepted, so a drop that cannot go in whole is refused
    // before Qt accepts it. A move within the editor frees its own bytes.
    if (!isReadOnly() && canInsertFromMimeData(event->mimeData())) {
        const TypedLines dropped = insertedLines(*event->mimeData());
        const QTextCursor cursor = textCursor();
        const bool moveWithin = event->source() == viewport() && event->dropAction() == Qt::MoveAction;
        const int freed = moveWithin && cursor.hasSelection()
                              ? static_cast<int>(byteCountBetween(*document(), cursor.selectionStart(),
                                                                  cursor.selectionEnd()))
                              : 0;
        if (dropped.refusedAny || byteCount() - freed + static_cast<int>(byteLength(dropped.lines)) > byteLimit_) {
            QApplication::beep();
            QDragLeaveEvent leave;
            QPlainTextEdit::dragLeaveEvent(&leave);
            event->ignore();
            return;
        }
    }
    QPlainTextEdit::dropEvent(event);
}

QMimeData* ProgramEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    const std::string bytes = bytesBetween(*document(), cursor.selectionStart(), cursor.selectionEnd());
    auto* mime = new QMimeData;
    mime->setText(cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    mime->setData(QLatin1String(kByteMimeType), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return mime;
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

void ProgramEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    lastView_ = currentView();
    emit viewChanged();
}

}  // namespace tavlo::platform
