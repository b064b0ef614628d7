/*
 * Delivers the page's queued events to the window each one names, and waits when there are none.
 * Windows register a sink under a number; pumpUntil takes events one by one until its condition
 * holds, running the idle hook between them. The registry, the last number and the hook are shared
 * by all pumps, nested ones included.
 */
#include "event_pump.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

namespace tavlo::platform::web {
namespace {

// How often a waiting pump wakes for the idle hook.
constexpr int kIdlePollMs = 5;

// Holds plain pointers, so a sink must stay alive until removeWindow takes it out.
std::map<int, EventSink*>& sinks()
{
    static std::map<int, EventSink*> all;
    return all;
}

int& lastWindow()
{
    static int last = 0;
    return last;
}

std::function<void()>& idleHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace
}  // namespace tavlo::platform::web

EM_JS(int, tavlo_take_event, (), { return Module.tavloUi.take(); });
// A field the event lacks reads as 0, and `| 0` makes the rest 32-bit ints, with true as 1.
EM_JS(int, tavlo_event_field, (int field), {
    const e = Module.tavloUi.current;
    const value = [ e.w, e.id, e.a, e.b, e.s, e.e, e.back ][field];
    return value === undefined ? 0 : value | 0;
});
EM_ASYNC_JS(void, tavlo_wait_for_event, (int timeout), { await Module.tavloUi.waitForEvent(timeout); });
EM_JS(int, tavlo_has_event, (), { return Module.tavloUi.queue.length > 0 ? 1 : 0; });
EM_JS(char16_t*, tavlo_event_text, (int* units), { return Module.tavloUi.currentText(units); });

namespace tavlo::platform::web {
namespace {

bool handleOne()
{
    const int kind = tavlo_take_event();
    if (kind == 0) {
        return false;
    }
    // Every field is copied before the sink runs, since a sink that pumps again replaces the
    // current event.
    const Event event{static_cast<EventKind>(kind), tavlo_event_field(0), tavlo_event_field(1), tavlo_event_field(2),
                      tavlo_event_field(3), tavlo_event_field(4), tavlo_event_field(5), tavlo_event_field(6) != 0};
    const auto sink = sinks().find(event.window);
    // Events for a window that has closed meanwhile are dropped.
    if (sink != sinks().end()) {
        sink->second->handle(event);
    }
    return true;
}

}  // namespace

int addWindow(EventSink& sink)
{
    // Numbers start at 1 and are not reused, so a late event can't reach a newer window.
    const int window = ++lastWindow();
    sinks()[window] = &sink;
    return window;
}

void removeWindow(int window) { sinks().erase(window); }

void pumpUntil(const std::function<bool()>& done)
{
    while (!done()) {
        if (handleOne()) {
            continue;
        }
        if (idleHook()) {
            // The hook may act as the user, which queues events, or end
            // what the pump waits for.
            const std::function<void()> hook = idleHook();
            // Runs a copy, so a hook that calls setIdleHook doesn't destroy itself while running.
            hook();
            if (done() || tavlo_has_event() != 0) {
                continue;
            }
            tavlo_wait_for_event(kIdlePollMs);
        } else {
            tavlo_wait_for_event(-1);
        }
    }
}

// Must be called before another event is taken.
std::u16string currentEventText()
{
    int units = 0;
    const std::unique_ptr<char16_t, decltype(&std::free)> text(tavlo_event_text(&units), &std::free);
    return std::u16string(text.get(), static_cast<std::size_t>(units));
}

void handleQueued()
{
    // Also handles events that the sinks queue meanwhile.
    while (handleOne()) {
    }
}

void setIdleHook(std::function<void()> hook) { idleHook() = std::move(hook); }

}  // namespace tavlo::platform::web
