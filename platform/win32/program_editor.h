// The program editor on Windows: a multi-line EDIT control whose text is the
// program's code page 932 bytes, every byte and every line break kept as it
// was, through the shared codec rather than the system's code page.
//
// The main window creates it as its child, places it, and hears through
// `onViewChanged` of every change of the lines it shows (an edit, a scroll by
// keys, wheel or scroll bar, a resize, new text), so that the gutter follows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "main_window.h"

namespace tavlo::platform::win32 {

// The editor asks its parent with this message, carrying a key-down
// message's wParam and lParam, whether the parent takes a key the editor has
// no use for; a parent that took it answers nonzero, and the control then
// never sees the key.
inline constexpr UINT kUnusedKeyMessage = WM_APP + 1;

class ProgramEditor {
public:
    // Creates the control as child `id` of `parent`; it never holds more
    // than `byteLimit` bytes of code page 932.
    ProgramEditor(HWND parent, int id, int byteLimit);
    ~ProgramEditor();
    ProgramEditor(const ProgramEditor&) = delete;
    ProgramEditor& operator=(const ProgramEditor&) = delete;

    HWND handle() const { return handle_; }

    // Exactly the bytes the editor's text stands for.
    std::string bytes() const;
    // Replaces everything, as opening a file does, and forgets the undo step.
    // Bytes past the limit are left out, and the answer is then false.
    bool setBytes(std::string_view bytes);

    EditorView view() const;

    // Called after anything that may have changed `view()`.
    void onViewChanged(std::function<void()> listener);

    // The main window hands every WM_COMMAND notification it gets from the
    // control (EN_CHANGE, EN_VSCROLL, ...) here.
    void notified(int code);

private:
    HWND handle_ = nullptr;
    int byteLimit_;
    std::function<void()> viewChanged_;
};

}  // namespace tavlo::platform::win32
