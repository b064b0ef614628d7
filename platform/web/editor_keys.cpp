#include "editor_keys.h"

#include <emscripten.h>

#include <string>

#include "keys.h"

EM_JS(void, tavlo_editor_keys, (int window, const char* table), {
    Module.tavloUi.setEditorKeys(window, UTF8ToString(table));
});

namespace tavlo::platform::web {

using editor::Key;
using editor::KeyEdit;

namespace {

static_assert(kEditorShift == kShift && kEditorCtrl == kCtrl, "the page's modifier bits are those of platform/keys.h");

constexpr int kModifierSets = kEditorShift | kEditorCtrl | kEditorAlt;

// The name the browser gives the key (KeyboardEvent.key, a letter in lower
// case), or nullptr for a key the map does not know.
const char* browserNameOf(Key key)
{
    switch (key) {
    case Key::Return:
        return "Enter";
    case Key::Backspace:
        return "Backspace";
    case Key::Delete:
        return "Delete";
    case Key::Insert:
        return "Insert";
    case Key::Tab:
        return "Tab";
    case Key::A:
        return "a";
    case Key::C:
        return "c";
    case Key::V:
        return "v";
    case Key::X:
        return "x";
    case Key::Y:
        return "y";
    case Key::Z:
        return "z";
    case Key::Caret:
    case Key::Other:
        break;
    }
    return nullptr;
}

editor::Modifiers modifiersOf(int bits)
{
    return {.shift = (bits & kEditorShift) != 0, .control = (bits & kEditorCtrl) != 0,
            .alt = (bits & kEditorAlt) != 0};
}

}  // namespace

void showEditorKeys(int window)
{
    // One line a key and modifier set that the editor carries out itself:
    // the browser's name of the key, its modifier bits, its number for the
    // page to post, and "h" for undo and redo, which the page also keeps
    // from the browser while an input method composes (the browser's own
    // history would act on the box), "e" for every other edit. Cut, copy and
    // paste are left to the browser, whose clipboard events carry them to
    // the editor with the clipboard's types; Shift+Tab's move of the focus,
    // and every key the map leaves alone, are the browser's too.
    std::string table;
    // Every key the map gives an edit of the editor lies from Return to Z
    // in editor::Key.
    for (int number = static_cast<int>(Key::Return); number <= static_cast<int>(Key::Z); ++number) {
        const Key key = static_cast<Key>(number);
        for (int bits = 0; bits <= kModifierSets; ++bits) {
            const KeyEdit edit = editor::keyEdit(key, modifiersOf(bits));
            if (!editor::editsModel(edit)) {
                continue;
            }
            const bool history = edit == KeyEdit::Undo || edit == KeyEdit::Redo;
            table += std::string(browserNameOf(key)) + "\t" + std::to_string(bits) + "\t" + std::to_string(number) +
                     "\t" + (history ? "h" : "e") + "\n";
        }
    }
    tavlo_editor_keys(window, table.c_str());
}

KeyEdit editorKeyEdit(int key, int modifiers)
{
    if (key <= static_cast<int>(Key::Other) || key > static_cast<int>(Key::Z)) {
        return KeyEdit::None;
    }
    return editor::keyEdit(static_cast<Key>(key), modifiersOf(modifiers));
}

}  // namespace tavlo::platform::web
