// Text dragged into the editor from other programs, through the system's
// drag and drop (OLE): the editor's window registers a drop target, which
// reads what is dragged over it (the editor's own exact bytes, or plain
// text) and hands the editor each step of the drag with its place in the
// window. What a drop does to the text is the editor engine's to say; the
// effect the editor answers tells the program the text came from whether
// to delete it there.
#pragma once

#include <windows.h>

#include "editor_clipboard.h"

namespace tavlo::platform::win32 {

class DropHandler {
public:
    virtual ~DropHandler() = default;
    // The mouse over `point` (client coordinates) with something that
    // holds text: where it would go is shown.
    virtual void over(POINT point) = 0;
    // The drag left, or ended elsewhere.
    virtual void left() = 0;
    // The text let go at `point`; true when it went in.
    virtual bool dropped(POINT point, const ClipboardText& text) = 0;
};

// False when the thread has no OLE (OleInitialize) or the window already
// has a drop target; the window then takes no drops. The handler must
// outlive the registration, which revokeDrops ends.
bool acceptDrops(HWND window, DropHandler& handler);
void revokeDrops(HWND window);

}  // namespace tavlo::platform::win32
