// Text dragged within the editor and into it from other programs, handed
// to the editor with its place in the window at each step of the drag.
// What a drop or a move does to the text is the editor engine's to say.
//
// From other programs the text comes through the system's drag and drop
// (OLE): the editor's window registers a drop target, which reads what is
// dragged over it (the editor's own exact bytes, or plain text); the
// effect the editor answers tells the program the text came from whether
// to delete it there.
//
// Within the editor, the system's EDIT control drags no text, so the
// editor's own mouse messages make the drag (SelectionDrag).
#pragma once

#include <windows.h>

#include <optional>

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
    virtual bool dropped(POINT point, const editor::Carried& text) = 0;
    // The editor's own selection dragged and let go at `point`, with Ctrl
    // held when `copying`.
    virtual void moved(POINT point, bool copying) = 0;
};

// The control's position nearest a point of its client area.
DWORD controlPositionAt(HWND control, POINT point);

// A press on the control's selection is held back from the control until
// the mouse moves far enough with the button held to make it a drag of the
// selection, or is let go without, when the control gets the press and the
// release as its click; Shift with a press extends the selection, as in the
// control. While the drag lasts the handler shows where the text would go;
// letting go hands it the place; Escape, or another window taking the
// mouse, ends the drag where it began.
class SelectionDrag {
public:
    // True when the message was the drag's: the control must not see it.
    bool handle(HWND control, UINT message, WPARAM wParam, LPARAM lParam, DropHandler& handler);

private:
    struct Press {
        WPARAM keys = 0;
        LPARAM at = 0;
        bool moving = false;
    };
    void end(DropHandler& handler);

    std::optional<Press> press_;
    // Set while the held-back press goes to the control as a click's.
    bool replaying_ = false;
};

// False when the thread has no OLE (OleInitialize) or the window already
// has a drop target; the window then takes no drops. The handler must
// outlive the registration, which revokeDrops ends.
bool acceptDrops(HWND window, DropHandler& handler);
void revokeDrops(HWND window);

}  // namespace tavlo::platform::win32
