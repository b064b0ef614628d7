// The Qt backend's native window is a widget: these turn the neutral handle
// into the widget it stands for and back. Private to the backend and to the
// tests and tools that drive its widgets.
#pragma once

#include <QWidget>

#include "window.h"

namespace tavlo::platform {

// The handle only ever carries a widget pointer under another name, and is
// never dereferenced as anything else.
inline QWidget* widgetOf(WindowRef window) { return reinterpret_cast<QWidget*>(window.native()); }

inline WindowRef refTo(QWidget* widget) { return WindowRef(reinterpret_cast<NativeWindow*>(widget)); }

}  // namespace tavlo::platform
