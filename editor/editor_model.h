// The program editor's text and its edits, without any toolkit: the engine
// every backend's editor is a view of. The backend keeps it as the truth,
// forwards each of the user's edits to it and shows the changes it reports;
// no toolkit's text box knows of the bytes (a browser's even turns every
// CR LF into LF).
//
// The model holds the lines of exactly the bytes it was given, each with
// its break kind (CR LF, bare LF, none after the last line), and gives the
// same bytes back. It never holds more than its byte limit. Text a user
// types or composes goes in whole or not at all: refused when it would pass
// the limit or holds a character CP932 cannot hold (placeholders included).
// Text pasted from elsewhere leaves out only what CP932 cannot hold, and is
// then refused whole if the rest would pass the limit. Every break typed or
// pasted as text is CR LF; the model's own copy carries exact bytes, so
// pasting it back keeps every break kind and odd byte.
//
// Positions are a line and a UTF-16 column in it, or one UTF-16 offset into
// the text as shown, whose lines are joined by a single LF each: what a
// browser's text box counts in (selectionStart, selectionEnd). Its shown
// text has the same code units as the model's lines, placeholders
// (U+F700 + byte) included.
//
// Each edit that changes the text is one undo step; typing runs do not
// merge. Undo puts back the lines and the selection the edit started from;
// redo the lines and the caret it left.
//
// A browser's `beforeinput` input types map onto the edits thus:
// insertText and insertReplacementText: insertTyped; insertLineBreak and
// insertParagraph: insertLineBreak; insertFromComposition (or the data of
// compositionend): commitComposition; insertFromPaste: pasteBytes when the
// clipboard holds the model's own copy, else pasteText; insertFromDrop:
// moveSelection for a drag within the editor (with its deleteByDrag left
// to it), else dropText or dropBytes; deleteContentBackward and
// deleteContentForward: deleteBackward and deleteForward; deleteWord*:
// DeleteUnit::Word; deleteSoftLine* and deleteHardLine*: DeleteUnit::Line;
// deleteByCut: cut; deleteContent: deleteSelection; historyUndo and
// historyRedo: undo and redo.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor_bytes.h"

namespace tavlo::editor {

struct TextPosition {
    std::size_t line = 0;
    // UTF-16 code units from the start of the line.
    std::size_t column = 0;

    auto operator<=>(const TextPosition&) const = default;
};

// The caret is where the user's next key acts; the anchor is the other end
// of the selection, equal to the caret when nothing is selected.
struct TextSelection {
    TextPosition anchor;
    TextPosition caret;

    bool operator==(const TextSelection&) const = default;
    bool empty() const { return anchor == caret; }
    TextPosition start() const { return anchor < caret ? anchor : caret; }
    TextPosition end() const { return anchor < caret ? caret : anchor; }
};

enum class EditOutcome : std::uint8_t {
    // The text changed as asked.
    Changed,
    // A paste went in without the characters CP932 cannot hold (the
    // editors beep here too).
    ChangedLeavingOut,
    // There was nothing to do (Backspace at the start of the text, Delete at
    // its end, nothing to undo): text and selection are as they were.
    Unchanged,
    // Refused whole: it would pass the byte limit. Nothing changed, the
    // selection included.
    RefusedTooLong,
    // Refused whole: typed or composed text holds a character CP932 cannot
    // hold, or a paste holds nothing else. Nothing changed.
    RefusedUnheld,
    // A cut whose copy the clipboard did not take: the text stays.
    RefusedByClipboard,
};

constexpr bool changedText(EditOutcome outcome)
{
    return outcome == EditOutcome::Changed || outcome == EditOutcome::ChangedLeavingOut;
}

// Refused whole: a drop that ends so is refused, so that whoever it was
// dragged from keeps it.
constexpr bool refused(EditOutcome outcome)
{
    return outcome == EditOutcome::RefusedTooLong || outcome == EditOutcome::RefusedUnheld;
}

// Where a backend that beeps on a refused key or paste beeps.
constexpr bool wantsBeep(EditOutcome outcome)
{
    return outcome != EditOutcome::Changed && outcome != EditOutcome::Unchanged;
}

// How far a deletion reaches when nothing is selected. A character is one
// code unit or one line break, whatever its bytes: CP932 has no character
// outside the BMP, so no surrogate ever reaches the lines, and a
// placeholder is one code unit too. A word goes as Ctrl+Backspace and
// Ctrl+Delete take it (key_map.h): backward, the white space before the
// caret and the word before that; forward, the word after the caret and the
// white space after it; at a line's end or start, only the break. The line
// reaches to the start or the end of the caret's line, or only the break
// when the caret is already there.
enum class DeleteUnit : std::uint8_t {
    Character,
    Word,
    Line,
};

// The selection as the model's own copy (exact bytes, for pasteBytes) and as
// plain text for everyone else (LF breaks, placeholders kept as the
// private-use characters they are).
struct EditorClip {
    std::string bytes;
    std::u16string text;
};

// What a paste or a drop brings: the model's own copy (exact bytes) when it
// comes from a program editor, and the plain text everyone else gives.
struct Carried {
    std::optional<std::string> bytes;
    std::u16string text;
};

// The least replacement that brings a view up to date: the view's UTF-16
// range [from, from + removedLength) becomes `text`.
struct ShownEdit {
    std::size_t from = 0;
    std::size_t removedLength = 0;
    std::u16string text;
};

// What changed in the shown text since the view last asked: the lines
// [firstLine, firstLine + removedLines) of the text the view shows were
// replaced by the model's lines [firstLine, firstLine + insertedLines). In
// the shown text, the UTF-16 range [from, from + removedLength) was replaced
// by the model's [from, from + insertedLength), which is exactly
// shownLines(firstLine, insertedLines). Both counts of lines are at least
// one: a change always covers whole lines, without the LF after the last.
struct ShownChange {
    std::size_t firstLine = 0;
    std::size_t removedLines = 0;
    std::size_t insertedLines = 0;
    std::size_t from = 0;
    std::size_t removedLength = 0;
    std::size_t insertedLength = 0;
};

class EditorModel {
public:
    // The model never holds more than `byteLimit` bytes. It starts empty.
    explicit EditorModel(std::size_t byteLimit);

    // ---- The text as bytes

    // Replaces everything, as opening a file does: the undo history starts
    // afresh and the caret goes to the start. Bytes past the limit are left
    // out, and the answer is then false; the bytes up to the limit are kept
    // exactly.
    bool setBytes(std::string_view bytes);
    // Replaces everything with a text as shown, as another program may set
    // a text box's text: each character stands for its bytes (a
    // placeholder for its byte, CR LF and a bare LF for themselves), and
    // the history starts afresh. Refused whole, changing nothing, when a
    // character has no CP932 form or the bytes would pass the limit.
    bool setText(std::u16string_view text);
    // Exactly the bytes the lines stand for.
    std::string bytes() const;
    std::size_t byteCount() const { return byteCount_; }
    std::size_t byteLimit() const { return byteLimit_; }

    // ---- The text as shown

    std::size_t lineCount() const { return lines_.size(); }
    std::span<const EditorLine> lines() const { return lines_; }
    std::u16string_view lineText(std::size_t line) const { return lines_[line].text; }
    LineBreak lineBreak(std::size_t line) const { return lines_[line].lineBreak; }
    // Every line joined by LF, and the number of UTF-16 code units that
    // takes.
    std::u16string shownText() const;
    std::size_t shownLength() const;
    // The lines [first, first + count) joined by LF, without an LF after the
    // last; `count` is clamped to the lines there are.
    std::u16string shownLines(std::size_t first, std::size_t count) const;

    // Counts every change to the lines: equal revisions, equal text.
    std::uint64_t revision() const { return revision_; }
    // The lines and the shown range changed since the last call (or since
    // the model was made), to bring a view up to date; nullopt when nothing
    // changed. Calling it starts the next change.
    std::optional<ShownChange> takeShownChange();

    // ---- Positions

    // The offset in the shown text of a position, and the position of an
    // offset; both are clamped to the text. Each takes a binary search at
    // most.
    std::size_t offsetOf(TextPosition position) const;
    TextPosition positionAt(std::size_t offset) const;
    // The offset in the shown text where a line starts.
    std::size_t lineOffset(std::size_t line) const;
    // The position moved into the text: the last line at most, its end at
    // most.
    TextPosition clamped(TextPosition position) const;

    // ---- The selection

    const TextSelection& selection() const { return selection_; }
    // Both ends are clamped. Selecting changes no text and makes no undo
    // step.
    void select(TextSelection selection);
    void select(TextPosition caret) { select(TextSelection{caret, caret}); }
    void selectOffsets(std::size_t anchor, std::size_t caret);
    // The selection of a toolkit that tells only its two ends, in either
    // order. When one end is the model's anchor it stays the anchor, so
    // that a selection the user extends or shrinks keeps its direction
    // (and so does the one undo gave back); else the caret goes to the
    // later end.
    void selectEnds(TextPosition first, TextPosition second);
    void selectAll();
    std::size_t anchorOffset() const { return offsetOf(selection_.anchor); }
    std::size_t caretOffset() const { return offsetOf(selection_.caret); }
    std::size_t selectionStartOffset() const { return offsetOf(selection_.start()); }
    std::size_t selectionEndOffset() const { return offsetOf(selection_.end()); }

    // ---- Edits. Each acts on the selection and leaves the caret after what
    // it inserted, with nothing selected; a refused or unchanged edit
    // leaves the selection as it was.

    // A key's text (or a replacement a browser offers, such as a spelling
    // correction): whole or refused. Its breaks, of any kind, become CR LF.
    EditOutcome insertTyped(std::u16string_view text);
    // Return: a CR LF break.
    EditOutcome insertLineBreak();
    // What an input method commits, whole or refused. With `over`, the
    // commit replaces that range instead of the selection (an input method
    // may name text before the caret); a refused commit leaves even the
    // selection as it was.
    EditOutcome commitComposition(std::u16string_view text, std::optional<TextSelection> over = std::nullopt);
    // Plain text from elsewhere: the characters CP932 cannot hold are left
    // out, then it goes in whole or is refused as too long. When nothing it
    // holds is left, nothing changes and the selection stays.
    EditOutcome pasteText(std::u16string_view text);
    // The model's own copy: exactly these bytes, break kinds and odd bytes
    // included; refused whole if they would pass the limit.
    EditOutcome pasteBytes(std::string_view bytes);
    // A drop at `at` (the selection is left alone and then replaced by the
    // caret after the dropped text). A drop goes in whole or not at all, as
    // the program it was dragged from deletes it there once it is taken:
    // plain text with a character CP932 cannot hold is refused.
    EditOutcome dropText(TextPosition at, std::u16string_view text);
    EditOutcome dropBytes(TextPosition at, std::string_view bytes);
    // A drag of the selection within the editor, dropped at `to`: its exact
    // text moves there as one undo step, and the caret goes after it. The
    // byte count stays, so it is never refused; a drop inside the selection
    // changes nothing.
    EditOutcome moveSelection(TextPosition to);

    // What a paste brings: the model's own copy when it carries one
    // (pasteBytes), else its plain text (pasteText).
    EditOutcome paste(const Carried& carried);
    // A drop at `at`. A move (`asMove`) of the drag this model started
    // moves the dragged text (moveSelection); anything else goes in as
    // dropBytes or dropText.
    EditOutcome drop(TextPosition at, const Carried& carried, bool asMove);

    // ---- Dragging the selection out of the view. A drag starts with what
    // it carries; the model remembers the range it came from until the drag
    // ends. When the drag ends as a move, and neither a drop into this
    // editor nor any other edit came in between, whoever took the drop
    // (another program, another control) has its copy, and the dragged text
    // goes, as one undo step. Any other end changes nothing.
    EditorClip startDrag();
    bool dragging() const { return drag_.has_value(); }
    EditOutcome endDrag(bool asMove);

    // ---- Composing. Toolkits show an input method's pre-edit text at a
    // lone caret, so a view shows the caret alone at the selection's caret
    // end while composing, and the model holds the selection the
    // composition started over as the commit's target.
    //
    // The view's selection as an input method's event finds it: the held
    // selection stands while the view shows only a caret at its caret end
    // and no edit came between.
    void selectForComposition(std::size_t anchor, std::size_t caret);
    // An input method's event. When it commits `text` or names a range to
    // replace (`replaceLength` code units from `replaceStart`, relative to
    // the caret and clamped to the text), the commit goes over that range,
    // or else over the selection; then, while `composing` (pre-edit text
    // stays shown), the selection left is held for the next commit, and
    // otherwise the hold ends.
    EditOutcome compose(std::u16string_view text, std::ptrdiff_t replaceStart, std::size_t replaceLength,
                        bool composing);
    // The selection a composition holds, which a view shows as selected.
    std::optional<TextSelection> heldSelection() const;

    // The least replacement that turns `before`, the text a view shows in
    // the range `change` replaced, into the model's lines there now: the
    // part between what both begin and end with, so that a toolkit lays out
    // and repaints as little as after an edit of its own.
    ShownEdit shownEdit(const ShownChange& change, std::u16string_view before) const;

    // Backspace and Delete: the selection if there is one, else the unit
    // before or after the caret.
    EditOutcome deleteBackward(DeleteUnit unit = DeleteUnit::Character);
    EditOutcome deleteForward(DeleteUnit unit = DeleteUnit::Character);
    EditOutcome deleteSelection();

    // The selection, for the clipboard; empty when nothing is selected.
    EditorClip copy() const { return copy(selection_); }
    // Any other range, as a view whose own selection the model has not yet
    // been told of hands it to the clipboard or a drag; both ends are
    // clamped.
    EditorClip copy(TextSelection range) const;
    // Copies, then deletes the selection.
    EditorClip cut();

    EditOutcome undo();
    EditOutcome redo();
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

private:
    // One edit's worth of lines: at `firstLine`, `lines` stood where
    // `count` other lines stand now. Undo and redo swap the two.
    struct Step {
        std::size_t firstLine = 0;
        std::size_t count = 0;
        std::vector<EditorLine> lines;
        TextSelection before;
        TextSelection after;
    };

    // The lines [first, first + count) replaced by `with`: the one place
    // the lines, the byte count, the line offsets and the shown change are
    // kept in step. Answers the lines it replaced.
    std::vector<EditorLine> replaceLines(std::size_t first, std::size_t count, std::vector<EditorLine> with);
    // Replaces the text between `from` and `to` by `inserted` (lines joined
    // by their breaks) as one undo step; the caret goes after it.
    void replaceRange(TextPosition from, TextPosition to, std::span<const EditorLine> inserted);
    // The same without the undo step: answers the lines it replaced and
    // how many stand there now.
    struct Replaced {
        std::vector<EditorLine> lines;
        std::size_t count = 0;
    };
    Replaced applyRange(TextPosition from, TextPosition to, std::span<const EditorLine> inserted);
    void record(Step step);
    EditOutcome insertLines(TextSelection target, const TypedLines& lines, bool leaveOutUnheld);
    EditOutcome deleteRange(TextPosition from, TextPosition to);
    std::size_t bytesBetween(TextPosition from, TextPosition to) const;
    // The position `byte` bytes into the text, rounded up to a whole
    // character.
    TextPosition positionAtByte(std::size_t byte) const;
    EditOutcome swapStep(std::vector<Step>& from, std::vector<Step>& to, bool undoing);

    // A drag this model started: the range it carries and the revision it
    // started at.
    struct Drag {
        TextSelection range;
        std::uint64_t revision = 0;
        // A drop into this editor took it, which is the drop's whole effect.
        bool droppedHere = false;
    };
    // A selection held for a composition, while the text stays at
    // `revision`.
    struct Held {
        TextSelection selection;
        std::uint64_t revision = 0;
    };

    std::size_t byteLimit_;
    std::vector<EditorLine> lines_;
    // Where each line starts in the shown text.
    std::vector<std::size_t> lineOffsets_;
    std::size_t byteCount_ = 0;
    TextSelection selection_;
    std::uint64_t revision_ = 0;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    std::optional<Drag> drag_;
    std::optional<Held> held_;

    // The change not yet taken: the model's lines [changeFirst_,
    // changeFirst_ + changeNewLines_) stand where the view shows
    // changeOldLines_ lines taking changeOldLength_ code units.
    bool changePending_ = false;
    std::size_t changeFirst_ = 0;
    std::size_t changeOldLines_ = 0;
    std::size_t changeNewLines_ = 0;
    std::size_t changeOldLength_ = 0;
};

}  // namespace tavlo::editor
