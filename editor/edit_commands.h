// The edits that reach the system's clipboard, and what the editor's context
// menu offers, decided once for every backend: a key, a menu item and a
// message that stand for the same edit do the same everywhere, and a menu
// offers what the engine can do, never what a toolkit's own text box
// believes it can.
#pragma once

#include <optional>
#include <string>

#include "editor_model.h"
#include "key_map.h"

namespace tavlo::editor {

// The system's clipboard, as a backend reaches it.
class EditorClipboard {
public:
    virtual ~EditorClipboard() = default;
    // Puts a copy there, its bytes for an editor and its text for other
    // programs; false when the clipboard did not take it.
    virtual bool put(const EditorClip& clip) = 0;
    // What a paste takes: the exact bytes when an editor's own copy put them
    // there, else plain text from elsewhere; nullopt when the clipboard holds
    // no text or cannot be read.
    virtual std::optional<Carried> content() = 0;
    // Whether a paste would find text there, asked for a menu.
    virtual bool holdsText() = 0;

protected:
    EditorClipboard() = default;
    EditorClipboard(const EditorClipboard&) = default;
    EditorClipboard& operator=(const EditorClipboard&) = default;
};

// Carries out any edit, those that need the clipboard included. Copy and cut
// do nothing without a selection; cut deletes the selection only once the
// clipboard took its copy, and is refused otherwise, so that no text is lost.
// A paste of an editor's own copy puts back its exact bytes, one of anything
// else is text from elsewhere. The focus is the toolkit's: FocusPrevious, as
// None, leaves the model alone.
EditOutcome carryOut(EditorModel& model, KeyEdit edit, EditorClipboard& clipboard);

// Whether a menu item for the edit is offered: undo and redo while the
// history has a step, cut, copy and delete with a selection, paste while the
// clipboard holds text, select-all unless everything is selected.
bool offers(const EditorModel& model, KeyEdit edit, bool clipboardHoldsText);

}  // namespace tavlo::editor
