// Drives the editor model through random edits, undos and redos and checks
// after each one what must always hold: the bytes are the lines joined and
// stay within the limit, every line shows what its bytes read as, an edit
// changes exactly the bytes it names (an insertion puts its bytes in place
// of the selection's, a refusal or a deletion of nothing changes nothing,
// the selection included), undo and redo pass back and forth through the
// exact bytes of every earlier state, and a view that only applies the
// changes it is told of shows the model's text.
//
// Input format: byte 0 chooses the byte limit; bytes 1 and 2 (least
// significant first) are the length of the text opened first, which
// follows; the rest is edits, each an operation byte (its low six bits
// modulo 17 choose the edit, 0x80 chooses a variant, 0x40 brings the view up
// to date) and its operands
// (positions as two-byte shown offsets, text as a count and UTF-16LE code
// units, bytes as a count and the bytes). Input that runs out reads as
// zero bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cp932.h"
#include "editor_bytes.h"
#include "editor_model.h"
#include "invariant.h"
#include "program_text.h"

namespace {

namespace cp932 = tavlo::platform::cp932;
using tavlo::editor::DeleteUnit;
using tavlo::editor::EditOutcome;
using tavlo::editor::EditorLine;
using tavlo::editor::EditorModel;
using tavlo::editor::LineBreak;
using tavlo::editor::ShownChange;
using tavlo::editor::TextPosition;
using tavlo::editor::TextSelection;

constexpr auto kEditorTextLimit = static_cast<std::size_t>(tavlo::kEditorTextLimit);
constexpr std::size_t kLongestText = 8;
constexpr std::size_t kLongestBytes = 16;
constexpr std::size_t kLinesAroundCaret = 2;

void require(bool holds, const char* what) { tavlo::fuzz::require(holds, "fuzz_editor_model", what); }

// Hands out the input front to back. `at_` does not pass `size_`: byte() stops moving there and
// bytes() takes no more than what is left.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::size_t twoBytes() { return byte() | static_cast<std::size_t>(byte()) << 8; }
    // When the input runs out the string comes back shorter than `count`; it is not filled up with
    // zeros as single bytes are.
    std::string bytes(std::size_t count)
    {
        const std::size_t taken = std::min(count, size_ - std::min(at_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + at_), taken);
        at_ += taken;
        return out;
    }
    // The units are taken as they come, so surrogates, line feeds and characters CP932 lacks all
    // reach the model. If the input ends after the count, the remaining units are zero characters.
    std::u16string text()
    {
        std::u16string out(byte() % (kLongestText + 1), u'\0');
        for (char16_t& c : out) {
            c = static_cast<char16_t>(twoBytes());
        }
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::size_t limitFor(std::uint8_t choice)
{
    // Small limits most of the time, where every edit meets the limit soon;
    // the editor's own limit now and then.
    return choice < 240 ? choice + 1u : kEditorTextLimit;
}

// How many bytes the text before a position takes.
std::size_t byteOffset(EditorModel& model, TextPosition position)
{
    // The selection is borrowed to measure with and put back, since the edits that follow act on
    // it and the checks compare against it.
    const TextSelection kept = model.selection();
    model.select(TextSelection{{0, 0}, position});
    const std::size_t bytes = model.copy().bytes.size();
    model.select(kept);
    return bytes;
}

class Checker {
public:
    Checker(EditorModel& model, std::string opened) : model_(model), states_{std::move(opened)}
    {
        view_ = model_.shownText();
        narrowView_ = view_;
        model_.takeShownChange();
    }

    // Every line is checked to read as its bytes when `everyLine`, else the
    // lines around the caret, where the last edit ended.
    void checkModel(bool everyLine)
    {
        const std::string bytes = model_.bytes();
        require(model_.byteCount() == bytes.size(), "the byte count is wrong");
        require(model_.byteCount() <= model_.byteLimit(), "the bytes passed the limit");
        const auto lines = model_.lines();
        require(!lines.empty(), "no line");
        const TextSelection selection = model_.selection();
        const std::size_t caretLine = selection.caret.line;
        const std::size_t first = everyLine ? 0 : caretLine - std::min<std::size_t>(caretLine, kLinesAroundCaret);
        const std::size_t end = everyLine ? lines.size() : std::min(lines.size(), caretLine + kLinesAroundCaret + 1);
        for (std::size_t i = first; i < end; ++i) {
            const EditorLine& line = lines[i];
            // Holds in both directions: the last line has no break and every line before it has
            // one, so a text ending in a break must show an empty last line.
            require((line.lineBreak == LineBreak::None) == (i + 1 == lines.size()),
                    "a break missing, or one after the last line");
            for (const char16_t c : line.text) {
                // CP932 maps to characters of the basic plane only, so a surrogate can't have come
                // from the bytes. Line feeds belong to `lineBreak`, not to the text.
                require(c != u'\n' && (c < 0xD800 || c > 0xDFFF), "a line holds an LF or a surrogate");
            }
            require(cp932::decode(cp932::encode(line.text)) == line.text, "a line shows what its bytes do not read as");
        }
        // A position inside the text must come back from clamping unchanged, so clamping serves as
        // the range test for both ends.
        require(model_.clamped(selection.anchor) == selection.anchor && model_.clamped(selection.caret) == selection.caret,
                "the selection is outside the text");
        require(model_.positionAt(model_.caretOffset()) == selection.caret, "offsets and positions disagree");
        require(model_.lineOffset(lines.size() - 1) + lines.back().text.size() == model_.shownLength(),
                "the shown length is wrong");
    }

    void updateView()
    {
        if (const std::optional<ShownChange> change = model_.takeShownChange()) {
            const std::u16string inserted = model_.shownLines(change->firstLine, change->insertedLines);
            require(change->removedLines > 0 && change->insertedLines > 0, "a change of no lines");
            require(inserted.size() == change->insertedLength, "the inserted length is wrong");
            require(change->from + change->removedLength <= view_.size(), "a change past the view's text");
            require(change->from == model_.lineOffset(change->firstLine), "a change not at its line's start");
            // A second view takes only the least replacement of each change.
            const tavlo::editor::ShownEdit edit = model_.shownEdit(
                *change, std::u16string_view(narrowView_).substr(change->from, change->removedLength));
            require(edit.from >= change->from &&
                        edit.from + edit.removedLength <= change->from + change->removedLength,
                    "the least replacement reaches past the change");
            narrowView_.replace(edit.from, edit.removedLength, edit.text);
            view_.replace(change->from, change->removedLength, inserted);
        }
        require(view_ == model_.shownText(), "the view does not show the model's text");
        require(narrowView_ == view_, "the least replacements do not show the model's text");
    }

    // An edit that is no undo or redo: a change is a new state, anything
    // else leaves every byte and the selection as they were.
    void edited(EditOutcome outcome, const std::string& before, const TextSelection& selection,
                std::uint64_t revision)
    {
        if (tavlo::editor::changedText(outcome)) {
            require(model_.revision() != revision, "a change kept the revision");
            require(model_.selection().empty(), "an edit left a selection");
            states_.resize(current_ + 1);
            states_.push_back(model_.bytes());
            ++current_;
        } else {
            require(model_.revision() == revision && model_.bytes() == before && model_.selection() == selection,
                    "an edit that changed nothing changed something");
        }
    }

    // Each change recorded by edited() must be one step here. A model that joined several typed
    // edits into one undo would give back an older state than the one expected and fail the
    // comparison of bytes.
    void undone(EditOutcome outcome, bool undo)
    {
        if (outcome == EditOutcome::Unchanged) {
            // Refusing is right only at the ends: at state 0 for undo, at the newest state for
            // redo.
            require(undo ? current_ == 0 : current_ + 1 == states_.size(), "undo or redo refused with steps left");
            return;
        }
        require(outcome == EditOutcome::Changed, "undo or redo answered a refusal");
        // Checked before `current_` moves, since a step past either end would index outside
        // `states_`.
        require(undo ? current_ > 0 : current_ + 1 < states_.size(), "undo or redo went past the history");
        current_ = undo ? current_ - 1 : current_ + 1;
        require(model_.bytes() == states_[current_], "undo or redo did not give back the bytes of that state");
    }

    // The view is left alone on purpose: it must learn of the new text through the next change the
    // model reports, like any other edit.
    void opened(std::string bytes)
    {
        states_ = {std::move(bytes)};
        current_ = 0;
    }

    std::size_t steps() const { return current_; }
    // Does not wrap, as `current_` is below the size: five states with `current_` at 2 leave two
    // to redo.
    std::size_t redoable() const { return states_.size() - 1 - current_; }
    const std::string& state(std::size_t index) const { return states_[index]; }

private:
    EditorModel& model_;
    std::u16string view_;
    std::u16string narrowView_;
    std::vector<std::string> states_;
    std::size_t current_ = 0;
};

// An insertion of `lines` in place of the selection: refused whole when it
// holds what CP932 cannot and may not leave it out, or when it would pass
// the limit; else the selection's bytes are replaced by the lines' bytes.
void checkInsertion(EditorModel& model, const tavlo::editor::TypedLines& typed, bool leavesOut,
                    EditOutcome outcome, const std::string& before, std::size_t start, std::size_t end)
{
    const std::string inserted = tavlo::editor::joinLines(typed.lines);
    if (typed.refusedAny && !leavesOut) {
        require(outcome == EditOutcome::RefusedUnheld, "an insertion with what CP932 lacks was not refused");
        return;
    }
    if (before.size() - (end - start) + inserted.size() > model.byteLimit()) {
        require(outcome == EditOutcome::RefusedTooLong, "an insertion past the limit was not refused");
        return;
    }
    if (inserted.empty() && (typed.refusedAny || start == end)) {
        require(!tavlo::editor::changedText(outcome), "an insertion of nothing changed the text");
        return;
    }
    require(outcome == (typed.refusedAny ? EditOutcome::ChangedLeavingOut : EditOutcome::Changed),
            "an insertion that fits did not go in");
    require(model.bytes() == before.substr(0, start) + inserted + before.substr(end),
            "an insertion did not put its bytes in place of the selection's");
}

void checkDeletion(EditorModel& model, EditOutcome outcome, const std::string& before, bool wholeSelection,
                   std::size_t start, std::size_t end)
{
    const std::string after = model.bytes();
    // The offsets tell exactly what must go, so `outcome` is not looked at here. With nothing
    // selected start equals end, and the bytes must be as before.
    if (wholeSelection) {
        require(after == before.substr(0, start) + before.substr(end), "deleting the selection removed other bytes");
        return;
    }
    // Nothing to delete is a valid answer; edited() checks that the bytes really stayed.
    if (outcome == EditOutcome::Unchanged) {
        return;
    }
    require(outcome == EditOutcome::Changed && after.size() < before.size(), "a deletion removed nothing");
    // How much a unit removes is not worked out here, only that one run went. The shared head is
    // found first, then the rest of `after` must be the tail of `before`. For "aXYb" becoming "ab"
    // the head is 1, and "b" is compared with what starts at 4 - (2 - 1) = 3. The size check above
    // keeps the walk inside `before`.
    const auto differ = std::mismatch(after.begin(), after.end(), before.begin());
    const auto head = static_cast<std::size_t>(differ.first - after.begin());
    require(before.compare(before.size() - (after.size() - head), std::string::npos, after, head) == 0,
            "a deletion changed more than one run of bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    EditorModel model(limitFor(input.byte()));
    const std::string opened = input.bytes(input.twoBytes());
    const bool whole = model.setBytes(opened);
    require(whole == (opened.size() <= model.byteLimit()), "setBytes answered wrongly");
    require(model.bytes() == opened.substr(0, model.byteLimit()), "setBytes did not keep the bytes up to the limit");
    Checker checker(model, model.bytes());
    checker.checkModel(true);

    while (!input.done()) {
        const std::string before = model.bytes();
        const TextSelection selection = model.selection();
        const std::uint64_t revision = model.revision();
        const std::size_t start = byteOffset(model, selection.start());
        const std::size_t end = byteOffset(model, selection.end());
        const std::uint8_t operation = input.byte();
        const int kind = (operation & 0x3F) % 17;
        switch (kind) {
        case 0: {
            const std::size_t range = model.shownLength() + 1;
            const std::size_t anchor = input.twoBytes() % range;
            model.selectOffsets(anchor, operation & 0x80 ? input.twoBytes() % range : anchor);
            break;
        }
        case 1:
        case 2: {
            const std::u16string text = input.text();
            const EditOutcome outcome = kind == 1 ? model.insertTyped(text) : model.commitComposition(text);
            checkInsertion(model, tavlo::editor::typedLines(text), false, outcome, before, start, end);
            checker.edited(outcome, before, selection, revision);
            break;
        }
        case 3: {
            const EditOutcome outcome = model.insertLineBreak();
            checkInsertion(model, tavlo::editor::typedLines(u"\r\n"), false, outcome, before, start, end);
            checker.edited(outcome, before, selection, revision);
            break;
        }
        case 4: {
            const std::u16string text = input.text();
            const EditOutcome outcome = model.pasteText(text);
            checkInsertion(model, tavlo::editor::typedLines(text), true, outcome, before, start, end);
            checker.edited(outcome, before, selection, revision);
            break;
        }
        case 5: {
            const std::string bytes = input.bytes(input.byte() % (kLongestBytes + 1));
            const EditOutcome outcome = model.pasteBytes(bytes);
            checkInsertion(model, {tavlo::editor::splitLines(bytes), false}, true, outcome, before, start, end);
            checker.edited(outcome, before, selection, revision);
            break;
        }
        case 6:
        case 7: {
            const auto unit = static_cast<DeleteUnit>(input.byte() % 3);
            const EditOutcome outcome =
                kind == 6 ? model.deleteBackward(unit) : model.deleteForward(unit);
            checkDeletion(model, outcome, before, !selection.empty(), start, end);
            checker.edited(outcome, before, selection, revision);
            break;
        }
        case 8: {
            const tavlo::editor::EditorClip clip = model.copy();
            require(clip.bytes == before.substr(start, end - start), "a copy is not the selection's bytes");
            const std::u16string shown = model.shownText();
            const std::size_t from = model.selectionStartOffset();
            require(clip.text == shown.substr(from, model.selectionEndOffset() - from),
                    "a copy's text is not the selection's");
            if (operation & 0x80) {
                const tavlo::editor::EditorClip cut = model.cut();
                require(cut.bytes == clip.bytes, "a cut took other bytes than a copy");
                checker.edited(selection.empty() ? EditOutcome::Unchanged : EditOutcome::Changed, before, selection,
                               revision);
                checkDeletion(model, EditOutcome::Changed, before, true, start, end);
            }
            break;
        }
        case 9:
        case 10: {
            const bool undo = kind == 9;
            checker.undone(undo ? model.undo() : model.redo(), undo);
            break;
        }
        case 11: {
            const TextPosition at = model.positionAt(input.twoBytes() % (model.shownLength() + 1));
            const std::size_t where = byteOffset(model, at);
            EditOutcome outcome;
            tavlo::editor::TypedLines typed;
            if (operation & 0x80) {
                const std::string bytes = input.bytes(input.byte() % (kLongestBytes + 1));
                typed = {tavlo::editor::splitLines(bytes), false};
                outcome = model.dropBytes(at, bytes);
            } else {
                const std::u16string text = input.text();
                typed = tavlo::editor::typedLines(text);
                outcome = model.dropText(at, text);
            }
            checkInsertion(model, typed, false, outcome, before, where, where);
            checker.edited(outcome, before, selection, revision);
            break;
        }
        case 12: {
            const std::string bytes = input.bytes(input.byte() * 4u);
            model.setBytes(bytes);
            require(model.bytes() == bytes.substr(0, model.byteLimit()) && !model.canUndo() && !model.canRedo(),
                    "opening a text kept a history or lost bytes");
            checker.opened(model.bytes());
            break;
        }
        case 15: {
            // A drag of the selection, ended as a move another program took
            // (0x80) or as anything else: the move deletes exactly the
            // selection as one step, anything else changes nothing.
            const tavlo::editor::EditorClip clip = model.startDrag();
            require(clip.bytes == before.substr(start, end - start), "a drag carries other bytes than the selection's");
            const bool moved = (operation & 0x80) != 0;
            const EditOutcome outcome = model.endDrag(moved);
            require(tavlo::editor::changedText(outcome) == (moved && !selection.empty()),
                    "a drag's end changed the text where it must not, or not where it must");
            checker.edited(outcome, before, selection, revision);
            if (moved) {
                checkDeletion(model, outcome, before, true, start, end);
            }
            break;
        }
        case 16: {
            // An input method's event, over the selection or a range it
            // names around the caret.
            const std::u16string text = input.text();
            const std::ptrdiff_t replaceStart = static_cast<std::ptrdiff_t>(input.byte() % 9) - 4;
            const std::size_t replaceLength = input.byte() % 5;
            const bool composing = (operation & 0x80) != 0;
            const EditOutcome outcome = model.compose(text, replaceStart, replaceLength, composing);
            checker.edited(outcome, before, selection, revision);
            require(!model.heldSelection() || (composing && model.heldSelection() == model.selection()),
                    "a composition holds a selection it does not stand on");
            break;
        }
        case 13:
            model.selectAll();
            require(model.selectionEndOffset() == model.shownLength(), "select all left text out");
            break;
        default: {
            const TextPosition to = model.positionAt(input.twoBytes() % (model.shownLength() + 1));
            const std::size_t where = byteOffset(model, to);
            const EditOutcome outcome = model.moveSelection(to);
            checker.edited(outcome, before, selection, revision);
            const bool stays = selection.empty() || (selection.start() <= to && to <= selection.end());
            require(tavlo::editor::changedText(outcome) == !stays, "a move was refused or made where none was asked");
            if (!stays) {
                const std::string rest = before.substr(0, start) + before.substr(end);
                const std::size_t at = where > end ? where - (end - start) : where;
                require(model.bytes() == rest.substr(0, at) + before.substr(start, end - start) + rest.substr(at),
                        "a move did not put the selection's bytes at the target");
            }
            break;
        }
        }
        checker.checkModel(false);
        if (operation & 0x40) {
            checker.updateView();
        }
    }
    checker.checkModel(true);
    checker.updateView();

    // Every step back, then forward again.
    const std::size_t steps = checker.steps();
    const std::size_t redoable = checker.redoable();
    for (std::size_t i = 0; i < steps; ++i) {
        checker.undone(model.undo(), true);
    }
    require(model.undo() == EditOutcome::Unchanged, "undo went on past the first state");
    require(model.bytes() == checker.state(0), "undoing everything did not give back the opened bytes");
    for (std::size_t i = 0; i < steps + redoable; ++i) {
        checker.undone(model.redo(), false);
    }
    checker.checkModel(true);
    checker.updateView();
    return 0;
}
