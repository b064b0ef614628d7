// How the Win32 backend's handles and the interface's opaque ones relate: a
// NativeWindow* is the window's HWND, cast.
#pragma once

#include <windows.h>

#include "window.h"

namespace tavlo::platform {

// Never constructed: a pointer to it only ever holds an HWND.
struct NativeWindow {};

inline HWND hwndOf(WindowRef window) { return reinterpret_cast<HWND>(window.native()); }
inline WindowRef refTo(HWND window) { return WindowRef(reinterpret_cast<NativeWindow*>(window)); }

// Every dialog built from a template carries this property, so that a
// dialog box of the system (a message box has the same window class) is
// told apart from it.
inline constexpr const wchar_t* kTemplateDialogProperty = L"TavloTemplateDialog";

}  // namespace tavlo::platform
