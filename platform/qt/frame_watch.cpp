#include "frame_watch.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>
#include <xcb/xcb.h>
#include <cstdlib>
#include <memory>

namespace tavlo::platform {

namespace {

std::uint32_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

}  // namespace

FrameWatch::FrameWatch(QWidget& window, std::function<void()> changed) : window_(window), changed_(std::move(changed))
{
    // The interface exists whenever the X11 platform plugin is built in; only
    // a connection says that this process really talks to an X server.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    frameExtentsAtom_ = internAtom(x11->connection(), "_NET_FRAME_EXTENTS");
    if (frameExtentsAtom_ != XCB_ATOM_NONE) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

FrameWatch::~FrameWatch()
{
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool FrameWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->atom == frameExtentsAtom_ && window_.testAttribute(Qt::WA_WState_Created) &&
        property->window == window_.winId()) {
        // The toolkit reads the new frame when it handles this event, after
        // every filter: the window looks at it once that is done.
        QMetaObject::invokeMethod(&window_, changed_, Qt::QueuedConnection);
    }
    return false;
}

}  // namespace tavlo::platform
