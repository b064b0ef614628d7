// What a window is in the web backend: a number that names it to the page,
// where its elements live. Private to the backend and its tests.
#pragma once

#include "window.h"

namespace tavlo::platform {

struct NativeWindow {
    int id;
};

inline int windowIdOf(WindowRef ref) { return ref.native() != nullptr ? ref.native()->id : 0; }

}  // namespace tavlo::platform
