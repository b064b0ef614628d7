// What a key does in the program editor, the same on every system: a
// backend names the key and its modifiers, and carries out the edit it
// gets back (through the editor model, or the clipboard for cut, copy and
// paste). Keys that move the caret or scroll are the toolkit's own; keys
// with Alt belong to the window's menu. Any other key types its text if it
// has text that types (typesText), or else goes on to the window.
//
// The keys that differed between systems are chosen once:
// - Return and Enter, with Shift or Ctrl too, break the line with CR LF;
//   so does a CR or an LF character that comes without the key.
// - Backspace and Delete take a character (or the selection); with Ctrl, a
//   word: Ctrl+Backspace the white space before the caret and the word
//   before that, Ctrl+Delete the word after the caret and the white space
//   after it.
// - Tab types a tab character; Shift+Tab types nothing and moves the focus
//   back, as it does in a dialog, so that the keyboard can leave the editor.
// - Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo.
// - Ctrl+X, Shift+Delete cut; Ctrl+C, Ctrl+Insert copy; Ctrl+V, Shift+Insert
//   paste; Ctrl+A selects everything.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor_model.h"

namespace tavlo::editor {

// The keys the map knows; a backend names every other key Other.
enum class Key : std::uint8_t {
    Other,
    Return,
    Backspace,
    Delete,
    Insert,
    Tab,
    A,
    C,
    V,
    X,
    Y,
    Z,
    // A key that moves the caret or scrolls: an arrow, Home, End, Page Up
    // or Page Down.
    Caret,
};

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

enum class KeyEdit : std::uint8_t {
    // Not the editor's: its text types, if it has any that types, or the
    // window takes it.
    None,
    // The toolkit's own: it moves the caret, selects or scrolls.
    Caret,
    LineBreak,
    TypeTab,
    DeleteCharacterBackward,
    DeleteWordBackward,
    DeleteCharacterForward,
    DeleteWordForward,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    // Types nothing; the focus goes to the previous control, if any.
    FocusPrevious,
    // The selection alone, as a menu's Delete takes it; nothing when
    // nothing is selected. No key maps to it.
    DeleteSelection,
};

KeyEdit keyEdit(Key key, Modifiers modifiers);

// Whether a key's character types, held with these modifiers. With Ctrl or
// Alt alone, a key is a command for the window or its menu and types
// nothing, even where the system makes a character of it (Ctrl+Space a
// space, on Windows; Alt with a letter the letter, on Linux); Ctrl with Alt
// is AltGr on many keyboards, and types.
constexpr bool keyTypes(Modifiers modifiers) { return modifiers.control == modifiers.alt; }

// Whether the text a key press brings, for a key the map gives no edit,
// types: held as keyTypes allows, and never a control character, which a
// key such as Escape or Ctrl with a letter brings, but tab, CR and LF,
// which an on-screen keyboard or a program typing for the user sends
// without the Tab or Enter key; a CR or an LF types a CR LF break.
bool typesText(std::u16string_view text, Modifiers modifiers);

// True for the edits the model carries out alone; cut, copy and paste need
// the system's clipboard, and the focus is the toolkit's.
constexpr bool editsModel(KeyEdit edit)
{
    return edit != KeyEdit::None && edit != KeyEdit::Caret && edit != KeyEdit::Cut && edit != KeyEdit::Copy &&
           edit != KeyEdit::Paste && edit != KeyEdit::FocusPrevious;
}

// Carries out one of the edits for which editsModel holds; any other edit
// leaves the model as it was.
EditOutcome applyKeyEdit(EditorModel& model, KeyEdit edit);

// The characters of keys as a system that sends one UTF-16 code unit at a
// time gives them (a character beyond the basic plane as its two halves),
// typed into the model. A half waits for its other half, so that the pair
// is one character, which CP932 cannot hold: one refusal, one beep. Control
// characters (Escape's, Ctrl with a letter's, Backspace's and
// Ctrl+Backspace's) type nothing and refuse nothing; tab, CR and LF type as
// typesText says.
class KeyCharacters {
public:
    EditOutcome type(EditorModel& model, char16_t unit);
    // A whole code point, as a system that names characters by theirs
    // gives it.
    EditOutcome type(EditorModel& model, char32_t codePoint);

private:
    char16_t highHalf_ = 0;
};

}  // namespace tavlo::editor
