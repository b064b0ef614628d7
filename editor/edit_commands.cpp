/*
 * Routes copy, cut and paste between the model and the clipboard and hands other edits to
 * applyKeyEdit; a separate query tells a menu which edits apply. That query is given the
 * clipboard's state as a flag and reads the rest from the model.
 */
#include "edit_commands.h"

namespace tavlo::editor {

EditOutcome carryOut(EditorModel& model, KeyEdit edit, EditorClipboard& clipboard)
{
    switch (edit) {
    case KeyEdit::Copy:
        if (!model.selection().empty()) {
            clipboard.put(model.copy());
        }
        return EditOutcome::Unchanged;
    case KeyEdit::Cut:
        if (model.selection().empty()) {
            return EditOutcome::Unchanged;
        }
        return clipboard.put(model.copy()) ? model.deleteSelection() : EditOutcome::RefusedByClipboard;
    case KeyEdit::Paste:
        if (const std::optional<Carried> content = clipboard.content()) {
            return model.paste(*content);
        }
        return EditOutcome::Unchanged;
    default:
        return applyKeyEdit(model, edit);
    }
}

bool offers(const EditorModel& model, KeyEdit edit, bool clipboardHoldsText)
{
    const TextSelection& selection = model.selection();
    switch (edit) {
    case KeyEdit::Undo:
        return model.canUndo();
    case KeyEdit::Redo:
        return model.canRedo();
    case KeyEdit::Cut:
    case KeyEdit::Copy:
    case KeyEdit::DeleteSelection:
        return !selection.empty();
    case KeyEdit::Paste:
        return clipboardHoldsText;
    case KeyEdit::SelectAll:
        // Selected ends are compared as offsets, so a selection made backwards counts too. In an
        // empty text both are 0 and select-all is not offered.
        return model.offsetOf(selection.start()) != 0 || model.offsetOf(selection.end()) != model.shownLength();
    default:
        return editsModel(edit);
    }
}

}  // namespace tavlo::editor
