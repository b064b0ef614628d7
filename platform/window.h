// A window or control as the run window and the shell hold it: an opaque
// handle, so that no code outside a backend sees its toolkit's types.
#pragma once

namespace tavlo::platform {

// Each backend says what a native window is; outside a backend it is never
// complete, so the handle can only be passed along.
struct NativeWindow;

class WindowRef {
public:
    WindowRef() = default;
    explicit WindowRef(NativeWindow* window) : window_(window) {}

    NativeWindow* native() const { return window_; }
    explicit operator bool() const { return window_ != nullptr; }

private:
    NativeWindow* window_ = nullptr;
};

}  // namespace tavlo::platform
