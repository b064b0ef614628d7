#include "key_map.h"

#include <algorithm>
#include <string_view>
#include <utility>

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

namespace {

constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kDeleteCharacter = 0x7F;
constexpr char16_t kFirstAfterControls = 0xA0;
constexpr char32_t kFirstBeyondBasicPlane = 0x10000;

// The characters a key brings that type: none of the control characters
// (C0, DEL, C1) but tab, CR and LF. Those three come without their key
// from an on-screen keyboard or a program typing for the user, and then
// type as Tab and Enter do: a CR or an LF breaks the line with CR LF.
constexpr bool typesCharacter(char16_t c)
{
    if (c == u'\t' || c == u'\r' || c == u'\n') {
        return true;
    }
    return c >= kFirstPrintable && (c < kDeleteCharacter || c >= kFirstAfterControls);
}

constexpr bool isHighHalf(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowHalf(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool typesText(std::u16string_view text, Modifiers modifiers)
{
    return !text.empty() && keyTypes(modifiers) && std::all_of(text.begin(), text.end(), typesCharacter);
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
    case KeyEdit::DeleteSelection:
        return model.deleteSelection();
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

EditOutcome KeyCharacters::type(EditorModel& model, char16_t unit)
{
    // A high half that no low half followed is left out.
    const char16_t high = std::exchange(highHalf_, 0);
    if (isHighHalf(unit)) {
        highHalf_ = unit;
        return EditOutcome::Unchanged;
    }
    if (isLowHalf(unit) && high != 0) {
        const char16_t pair[] = {high, unit};
        return model.insertTyped(std::u16string_view(pair, 2));
    }
    if (!typesCharacter(unit)) {
        return EditOutcome::Unchanged;
    }
    return model.insertTyped(std::u16string_view(&unit, 1));
}

EditOutcome KeyCharacters::type(EditorModel& model, char32_t codePoint)
{
    if (codePoint < kFirstBeyondBasicPlane) {
        return type(model, static_cast<char16_t>(codePoint));
    }
    const char32_t offset = codePoint - kFirstBeyondBasicPlane;
    type(model, static_cast<char16_t>(0xD800 + (offset >> 10)));
    return type(model, static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

}  // namespace tavlo::editor
