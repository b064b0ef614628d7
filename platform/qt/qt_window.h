// The Qt backend's windows behind the opaque handle: a handle is the widget's
// address, so converting either way is a cast and nothing is allocated.
#pragma once

#include <QWidget>

#include "window.h"

namespace tavlo::platform {

inline QWidget* widgetOf(WindowRef window) { return reinterpret_cast<QWidget*>(window.native()); }

inline WindowRef refTo(QWidget* widget) { return WindowRef(reinterpret_cast<NativeWindow*>(widget)); }

}  // namespace tavlo::platform
