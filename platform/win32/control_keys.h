// How the controls of a dialog take the keyboard and the mouse, so that they
// do what dialog_keys.h says on every system: a push button never becomes
// the default button that Enter would press, and arrows leave it alone; a
// list box scrolls with the keys that move through it, and neither keys nor
// clicks move its selection, which is the program's.
#pragma once

#include <windows.h>

#include "templates.h"

namespace tavlo::platform::win32 {

// Gives the template's push buttons and list boxes this behaviour; they
// keep it until they are destroyed.
void takeOverControlKeys(HWND dialog, const resources::DialogTemplate& dialogTemplate);

// The number of items the list shows whole at once, at least one.
int itemsShown(HWND list);

}  // namespace tavlo::platform::win32
