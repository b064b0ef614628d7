// A window or control as the run window and the shell hold it: an opaque
// handle, so that no code outside this layer sees the toolkit's types.
#pragma once

namespace tavlo::platform {

// Each backend defines what a native window is; the interface never needs
// to know, so the type stays incomplete here.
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
