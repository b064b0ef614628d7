// Hears when a window manager changes the frame it draws around a window.
//
// The toolkit learns a new frame from the window manager's property, but it
// tells the window nothing unless the window also moves, which it does not
// when only the frame's thickness changes. On X11 this watches that
// property itself; elsewhere it never calls.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

class QWidget;

namespace tavlo::platform {

class FrameWatch final : public QAbstractNativeEventFilter {
public:
    // Calls `changed` once the toolkit has taken in each new frame of
    // `window`'s top-level window. The watch must not outlive `window`.
    FrameWatch(QWidget& window, std::function<void()> changed);
    ~FrameWatch() override;
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& window_;
    std::function<void()> changed_;
    std::uint32_t frameExtentsAtom_ = 0;
};

}  // namespace tavlo::platform
