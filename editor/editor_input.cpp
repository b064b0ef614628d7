// The edits a view's input events ask for that take more than one call of
// the model, or state between events: pastes and drops of what a clipboard
// or a drag carries, a drag of the selection out of the view, a composition
// over a held selection, and the least replacement a view shows.
#include <algorithm>
#include <utility>

#include "editor_model.h"

namespace tavlo::editor {

EditOutcome EditorModel::paste(const Carried& carried)
{
    return carried.bytes ? pasteBytes(*carried.bytes) : pasteText(carried.text);
}

EditOutcome EditorModel::drop(TextPosition at, const Carried& carried, bool asMove)
{
    if (drag_) {
        // Tells endDrag that the drop landed in this view, so that it does not delete the dragged
        // text a second time.
        drag_->droppedHere = true;
        if (asMove) {
            // The selection may have changed during the drag, and moveSelection works on the
            // current one, so the dragged range is selected again first.
            select(drag_->range);
            return moveSelection(at);
        }
    }
    return carried.bytes ? dropBytes(at, *carried.bytes) : dropText(at, carried.text);
}

EditorClip EditorModel::startDrag()
{
    drag_ = Drag{selection_, revision_};
    return copy();
}

EditOutcome EditorModel::endDrag(bool asMove)
{
    const std::optional<Drag> drag = std::exchange(drag_, std::nullopt);
    // The source text is deleted only for a move that ended elsewhere, and only if no edit came
    // since startDrag: replaceLines raises revision_, after which the stored range may cover other
    // text.
    if (!drag || !asMove || drag->droppedHere || drag->revision != revision_) {
        return EditOutcome::Unchanged;
    }
    select(drag->range);
    return deleteSelection();
}

void EditorModel::selectForComposition(std::size_t anchor, std::size_t caret)
{
    const std::optional<TextSelection> held = heldSelection();
    // A bare caret at the held selection's caret restores that selection, so the composition
    // replaces it; any other report is taken as it is.
    if (held && anchor == caret && caret == offsetOf(held->caret)) {
        selection_ = *held;
    } else {
        selectOffsets(anchor, caret);
    }
}

EditOutcome EditorModel::compose(std::u16string_view text, std::ptrdiff_t replaceStart, std::size_t replaceLength,
                                 bool composing)
{
    EditOutcome outcome = EditOutcome::Unchanged;
    if (!text.empty() || replaceLength != 0) {
        std::optional<TextSelection> over;
        // With both values zero, over stays empty and commitComposition replaces the current
        // selection.
        if (replaceStart != 0 || replaceLength != 0) {
            const auto caret = static_cast<std::ptrdiff_t>(caretOffset());
            const auto length = static_cast<std::ptrdiff_t>(shownLength());
            // Offsets are signed because replaceStart counts from the caret and may be negative:
            // caret 5, start -2 and length 2 give the range 3 to 5.
            const std::ptrdiff_t start = std::clamp(caret + replaceStart, std::ptrdiff_t{0}, length);
            const std::ptrdiff_t end = std::min(start + static_cast<std::ptrdiff_t>(replaceLength), length);
            over = TextSelection{positionAt(static_cast<std::size_t>(start)),
                                 positionAt(static_cast<std::size_t>(end))};
        }
        outcome = commitComposition(text, over);
    }
    // A successful replacement leaves a bare caret, so a selection still here was not replaced. It
    // is held with the revision after the edit, and a later edit makes it stale.
    if (composing && !selection_.empty()) {
        held_ = Held{selection_, revision_};
    } else {
        held_.reset();
    }
    return outcome;
}

std::optional<TextSelection> EditorModel::heldSelection() const
{
    if (held_ && held_->revision == revision_) {
        return held_->selection;
    }
    return std::nullopt;
}

ShownEdit EditorModel::shownEdit(const ShownChange& change, std::u16string_view before) const
{
    const std::u16string now = shownLines(change.firstLine, change.insertedLines);
    const std::size_t shorter = std::min(before.size(), now.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == now[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    // Stopping at shorter - prefix keeps the suffix from overlapping the prefix. From "aa" to
    // "aaa" the prefix is 2 and the suffix 0, so one "a" is inserted at change.from + 2 and
    // nothing is removed.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
        ++suffix;
    }
    return ShownEdit{.from = change.from + prefix,
                     .removedLength = before.size() - prefix - suffix,
                     .text = now.substr(prefix, now.size() - prefix - suffix)};
}

}  // namespace tavlo::editor
