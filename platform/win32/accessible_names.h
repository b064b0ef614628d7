// What a screen reader hears a control called. Left to itself, the system's
// accessibility layer names a control after the nearest static text before
// it in the window order, which in our dialogs is often the wrong label or
// none; the names and descriptions the templates and the main window carry
// are given to the system instead, as annotations of the controls.
//
// The annotation service is a COM object: the thread must have entered a
// single-threaded apartment (the application does). Where the service is
// missing or declines, the controls simply keep the system's own guess.
#pragma once

#include <windows.h>

#include <string_view>

#include "templates.h"

namespace tavlo::platform::win32 {

// The screen-reader name or description of one control, UTF-8; an empty
// name leaves the system's own.
void setAccessibleName(HWND control, std::string_view name);
void setAccessibleDescription(HWND control, std::string_view description);
// Takes back both, before the control is destroyed.
void clearAccessibleText(HWND control);

// Every control of a dialog built from `dialogTemplate` that carries an
// accessible text gets it; and takes it back, while the controls still exist.
void annotateControls(HWND dialog, const resources::DialogTemplate& dialogTemplate);
void clearControlAnnotations(HWND dialog, const resources::DialogTemplate& dialogTemplate);

}  // namespace tavlo::platform::win32
