// What the keyboard does in a dialog, the same on every backend.
//
// A learner steps a program one press of the step button at a time and
// reads the listing's highlight as the line the machine is on. So a key
// never does something in one system's dialogs that it does not do in
// another's: Enter is the dialog's OK command wherever the focus is (never
// a click on the focused push button, which some systems make of it), Space
// presses the focused push button and the arrows leave it alone (some
// systems move the focus with them), the keys that move through a list box
// scroll it and leave its selection to the program, and a control disabled
// under the focus hands the focus on, so that the keyboard still reaches
// the dialog. Each backend holds its system to these.
#pragma once

#include <functional>

#include "templates.h"

namespace tavlo::platform {

// The keys that are a command in every dialog.
enum class DialogKey { Enter, Escape };

// The command a key sends to the dialog's procedure, whichever control has
// the focus.
int commandForKey(DialogKey key);

// The keys that move through a list box.
enum class ListKey { Up, Down, PageUp, PageDown, Home, End };

// The list's first visible item after the key, given the first visible item
// now, how many items the list shows whole and how many it holds. The list
// only scrolls: its selection stays where the program put it.
int listTopAfterKey(ListKey key, int top, int shown, int count);

// The control the focus goes to when `disabledId`, which has it, is
// disabled: the next tab stop after it in tab order that can take the focus
// (`canFocus` says which are enabled), going round to the first; or
// kUnaddressed when there is none, and the dialog itself then takes it.
int focusAfterDisabling(const resources::DialogTemplate& dialogTemplate, int disabledId,
                        const std::function<bool(int id)>& canFocus);

}  // namespace tavlo::platform
