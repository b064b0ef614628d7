// A window or control as the run window and the shell hold it: an opaque
// handle, so that no code outside this layer sees the toolkit's types.
#pragma once

class QWidget;

namespace tavlo::platform {

class WindowRef {
public:
    WindowRef() = default;
    explicit WindowRef(QWidget* widget) : widget_(widget) {}

    QWidget* widget() const { return widget_; }
    explicit operator bool() const { return widget_ != nullptr; }

private:
    QWidget* widget_ = nullptr;
};

}  // namespace tavlo::platform
