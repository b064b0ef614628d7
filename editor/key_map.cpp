#include "key_map.h"

#include <algorithm>

namespace tavlo::editor {

KeyEdit keyEdit(Key key, Modifiers modifiers)
{
    // Alt with any key is the menu's: access keys and the system's own.
    if (modifiers.alt) {
        return KeyEdit::None;
    }
    const bool shift = modifiers.shift;
    const bool control = modifiers.control;
    switch (key) {
    case Key::Return:
        return KeyEdit::LineBreak;
    case Key::Backspace:
        return control ? KeyEdit::DeleteWordBackward : KeyEdit::DeleteCharacterBackward;
    case Key::Delete:
        if (shift && !control) {
            return KeyEdit::Cut;
        }
        return control ? KeyEdit::DeleteWordForward : KeyEdit::DeleteCharacterForward;
    case Key::Insert:
        if (control && !shift) {
            return KeyEdit::Copy;
        }
        return shift && !control ? KeyEdit::Paste : KeyEdit::None;
    case Key::Tab:
        // Ctrl+Tab is the window's, as it is in a dialog.
        if (control) {
            return KeyEdit::None;
        }
        return shift ? KeyEdit::FocusPrevious : KeyEdit::TypeTab;
    case Key::Other:
        return KeyEdit::None;
    case Key::Caret:
        return KeyEdit::Caret;
    case Key::A:
    case Key::C:
    case Key::V:
    case Key::X:
    case Key::Y:
    case Key::Z:
        break;
    }
    if (!control) {
        return KeyEdit::None;
    }
    switch (key) {
    case Key::A:
        return shift ? KeyEdit::None : KeyEdit::SelectAll;
    case Key::C:
        return shift ? KeyEdit::None : KeyEdit::Copy;
    case Key::V:
        return shift ? KeyEdit::None : KeyEdit::Paste;
    case Key::X:
        return shift ? KeyEdit::None : KeyEdit::Cut;
    case Key::Y:
        return shift ? KeyEdit::None : KeyEdit::Redo;
    case Key::Z:
        return shift ? KeyEdit::Redo : KeyEdit::Undo;
    default:
        return KeyEdit::None;
    }
}

bool typesText(std::u16string_view text, Modifiers modifiers)
{
    // Ctrl and Alt held together are AltGr on Windows, which types; either
    // alone keeps the key for the window and its menu.
    if (text.empty() || modifiers.control != modifiers.alt) {
        return false;
    }
    // C0 controls, DEL and C1 controls.
    return std::none_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); });
}

EditOutcome applyKeyEdit(EditorModel& model, KeyEdit edit)
{
    switch (edit) {
    case KeyEdit::LineBreak:
        return model.insertLineBreak();
    case KeyEdit::TypeTab:
        return model.insertTyped(u"\t");
    case KeyEdit::DeleteCharacterBackward:
        return model.deleteBackward(DeleteUnit::Character);
    case KeyEdit::DeleteWordBackward:
        return model.deleteBackward(DeleteUnit::Word);
    case KeyEdit::DeleteCharacterForward:
        return model.deleteForward(DeleteUnit::Character);
    case KeyEdit::DeleteWordForward:
        return model.deleteForward(DeleteUnit::Word);
    case KeyEdit::Undo:
        return model.undo();
    case KeyEdit::Redo:
        return model.redo();
    case KeyEdit::SelectAll:
        model.selectAll();
        return EditOutcome::Unchanged;
    case KeyEdit::None:
    case KeyEdit::Caret:
    case KeyEdit::Cut:
    case KeyEdit::Copy:
    case KeyEdit::Paste:
    case KeyEdit::FocusPrevious:
        break;
    }
    return EditOutcome::Unchanged;
}

}  // namespace tavlo::editor
