// The keys whose edits differed between systems give the same bytes through
// the one key map, and keys that belong to the toolkit or the window's menu
// leave the text alone.
#include "key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tavlo::editor {
namespace {

constexpr std::size_t kLimit = 64;

struct KeyCase {
    const char* name;
    const char* bytes;
    // The caret's column on the first line.
    std::size_t caret;
    Key key;
    Modifiers modifiers;
    KeyEdit edit;
    const char* after;
};

TEST(KeyMap, EveryDesktopKeyGivesTheSameBytes)
{
    constexpr Modifiers none{};
    constexpr Modifiers shift{.shift = true};
    constexpr Modifiers control{.control = true};
    constexpr Modifiers controlShift{.shift = true, .control = true};
    constexpr Modifiers alt{.alt = true};
    const KeyCase cases[] = {
        {"Return", "ab", 1, Key::Return, none, KeyEdit::LineBreak, "a\r\nb"},
        {"Shift+Return", "ab", 1, Key::Return, shift, KeyEdit::LineBreak, "a\r\nb"},
        {"Ctrl+Return", "ab", 1, Key::Return, control, KeyEdit::LineBreak, "a\r\nb"},
        {"Backspace", "abc def", 7, Key::Backspace, none, KeyEdit::DeleteCharacterBackward, "abc de"},
        {"Shift+Backspace", "abc def", 7, Key::Backspace, shift, KeyEdit::DeleteCharacterBackward, "abc de"},
        {"Ctrl+Backspace", "abc def", 7, Key::Backspace, control, KeyEdit::DeleteWordBackward, "abc "},
        {"Ctrl+Backspace over white space", "abc  ", 5, Key::Backspace, control, KeyEdit::DeleteWordBackward, ""},
        {"Delete", "abc def", 0, Key::Delete, none, KeyEdit::DeleteCharacterForward, "bc def"},
        {"Ctrl+Delete", "abc def", 0, Key::Delete, control, KeyEdit::DeleteWordForward, "def"},
        {"Ctrl+Delete at a line's end", "ab\r\ncd", 2, Key::Delete, control, KeyEdit::DeleteWordForward, "abcd"},
        {"Tab", "ab", 1, Key::Tab, none, KeyEdit::TypeTab, "a\tb"},
        {"Shift+Tab", "ab", 1, Key::Tab, shift, KeyEdit::FocusPrevious, "ab"},
        {"Ctrl+Tab", "ab", 1, Key::Tab, control, KeyEdit::None, "ab"},
        {"Alt+Backspace", "ab", 1, Key::Backspace, alt, KeyEdit::None, "ab"},
        {"Ctrl+Shift+Z with nothing undone", "ab", 1, Key::Z, controlShift, KeyEdit::Redo, "ab"},
        {"Shift+Delete", "ab", 1, Key::Delete, shift, KeyEdit::Cut, "ab"},
        {"Ctrl+Insert", "ab", 1, Key::Insert, control, KeyEdit::Copy, "ab"},
        {"Shift+Insert", "ab", 1, Key::Insert, shift, KeyEdit::Paste, "ab"},
        {"a letter without Ctrl", "ab", 1, Key::Z, shift, KeyEdit::None, "ab"},
        {"Ctrl+Shift with a caret key", "ab", 1, Key::Caret, controlShift, KeyEdit::Caret, "ab"},
        {"Alt with a caret key", "ab", 1, Key::Caret, alt, KeyEdit::None, "ab"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModel model(kLimit);
        model.setBytes(c.bytes);
        model.select(TextPosition{0, c.caret});
        const KeyEdit edit = keyEdit(c.key, c.modifiers);
        EXPECT_EQ(edit, c.edit);
        applyKeyEdit(model, edit);
        EXPECT_EQ(model.bytes(), c.after);
    }
}

// A key the map gives no edit types its text only where the text is
// something to type; every other such key goes on to the window, so no
// toolkit's own handling of it can reach the text.
TEST(KeyMap, OnlyTextThatTypesIsTyped)
{
    struct TextCase {
        const char* name;
        std::u16string_view text;
        Modifiers modifiers;
        bool types;
    };
    const TextCase cases[] = {
        {"a letter", u"x", {}, true},
        {"kana with Shift", u"\u3042", {.shift = true}, true},
        {"Ctrl with a letter", u"x", {.control = true}, false},
        {"Ctrl+Shift with a letter", u"X", {.shift = true, .control = true}, false},
        {"Alt with a letter, which is the menu's", u"x", {.alt = true}, false},
        {"AltGr, as Windows reports it", u"@", {.control = true, .alt = true}, true},
        {"a key without text", u"", {}, false},
        {"Escape", u"\x1b", {}, false},
        {"Ctrl+K's control code", u"\x0b", {}, false},
        {"DEL", u"\x7f", {}, false},
        {"a C1 control after a letter", u"a\x85", {}, false},
        {"a CR, an LF and a tab without their keys", u"\r\n\t", {}, true},
        {"a CR with Ctrl, as Ctrl+M brings it", u"\r", {.control = true}, false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typesText(c.text, c.modifiers), c.types);
    }
}

TEST(KeyMap, UndoAndRedoKeysGoThroughTheModelsHistory)
{
    EditorModel model(kLimit);
    model.setBytes("ab");
    model.select(TextSelection{{0, 0}, {0, 1}});
    applyKeyEdit(model, keyEdit(Key::Delete, {}));
    ASSERT_EQ(model.bytes(), "b");
    applyKeyEdit(model, keyEdit(Key::Z, {.control = true}));
    EXPECT_EQ(model.bytes(), "ab");
    // Undo gives back the selection the edit started from.
    EXPECT_EQ(model.selection(), (TextSelection{{0, 0}, {0, 1}}));
    applyKeyEdit(model, keyEdit(Key::Y, {.control = true}));
    EXPECT_EQ(model.bytes(), "b");
    applyKeyEdit(model, keyEdit(Key::A, {.control = true}));
    EXPECT_EQ(model.selection(), (TextSelection{{0, 0}, {0, 1}}));
}

// With Ctrl, alone or with Shift, a key's character types nothing, though
// a system may make one of it (Windows makes a space of Ctrl+Space); AltGr,
// Ctrl with Alt, types.
TEST(KeyMap, KeysHeldWithCtrlTypeNothing)
{
    const struct Case {
        const char* name;
        Modifiers modifiers;
        bool types;
    } cases[] = {
        {"no modifier", {}, true},
        {"Shift", {.shift = true}, true},
        {"Ctrl", {.control = true}, false},
        {"Ctrl+Shift", {.shift = true, .control = true}, false},
        {"Alt", {.alt = true}, false},
        {"AltGr", {.control = true, .alt = true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyTypes(c.modifiers), c.types);
    }
}

// Characters one code unit at a time: a pair of halves is one character,
// refused once; control characters type nothing and refuse nothing.
TEST(KeyMap, CharactersComeTogetherFromTheirHalves)
{
    const struct Case {
        const char* name;
        std::u16string units;
        EditOutcome last;
        const char* after;
    } cases[] = {
        {"a letter and a tab", u"x\t", EditOutcome::Changed, "<x\t>"},
        {"Japanese", u"\u3042", EditOutcome::Changed, "<\x82\xA0>"},
        {"an emoji's halves", u"\xD83D\xDE00", EditOutcome::RefusedUnheld, "<>"},
        {"a lone low half", u"\xDE00", EditOutcome::RefusedUnheld, "<>"},
        {"a high half another character follows", u"\xD83Dy", EditOutcome::Changed, "<y>"},
        {"Escape, Ctrl+A, Backspace's and Ctrl+Backspace's", u"\x1B\x01\b\x7F", EditOutcome::Unchanged, "<>"},
        // An on-screen keyboard's or a typing program's, without the key;
        // Enter's own are the key's, which its view takes first.
        {"a CR and an LF, each a break", u"\r\n", EditOutcome::Changed, "<\r\n\r\n>"},
        {"a C1 control", u"\x85", EditOutcome::Unchanged, "<>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModel model(kLimit);
        model.setBytes("<>");
        model.select(TextPosition{0, 1});
        KeyCharacters characters;
        EditOutcome last = EditOutcome::Unchanged;
        int beeps = 0;
        for (const char16_t unit : c.units) {
            last = characters.type(model, unit);
            beeps += wantsBeep(last) ? 1 : 0;
        }
        EXPECT_EQ(last, c.last);
        EXPECT_LE(beeps, 1);
        EXPECT_EQ(model.bytes(), c.after);
    }
    EditorModel model(kLimit);
    KeyCharacters characters;
    EXPECT_EQ(characters.type(model, U'\U0001F600'), EditOutcome::RefusedUnheld);
    EXPECT_EQ(characters.type(model, U'\u8A9E'), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "\x8C\xEA");
}

}  // namespace
}  // namespace tavlo::editor
