// The editor's keys in the page: the page learns from the key map
// (editor/key_map.h) which keys the editor carries out itself, so that it
// can keep the browser from acting on them, and posts each such key back as
// its key and modifiers, which the program gives to the key map again.
// Private to the web backend.
#pragma once

#include "key_map.h"

namespace tavlo::platform::web {

// The modifier bits of a key the page posts: Shift and Ctrl as platform/keys.h
// numbers them, and Alt beside them.
inline constexpr int kEditorShift = 1;
inline constexpr int kEditorCtrl = 2;
inline constexpr int kEditorAlt = 4;

// Tells the page of the main window `window` which keys its editor takes.
void showEditorKeys(int window);

// A key as the page posted it: its number in editor::Key and its modifier bits.
editor::KeyEdit editorKeyEdit(int key, int modifiers);

}  // namespace tavlo::platform::web
