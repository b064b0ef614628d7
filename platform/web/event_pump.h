// The one event pump of the web backend. Every DOM event the page hears is
// turned into a record and queued (ui.js); only this pump takes records from
// the queue and hands each to the window it names, so the program is never
// entered from a DOM handler, however deep in a step it is suspended. A
// modal dialog or message box runs a nested pump until it closes, as a
// desktop's modal loop does. While the queue is empty the pump suspends the
// program (Asyncify) until the page queues something.
#pragma once

#include <functional>
#include <string>

namespace tavlo::platform::web {

enum class EventKind {
    Command = 1,     // a button, a menu command, Enter (1), Escape or close (2)
    Size = 2,        // the main window's client area has a new size
    EditorView = 3,  // the editor scrolled
    Dismiss = 4,     // a message box was answered
    Edit = 5,        // the user asked the editor for a change
    Key = 6,         // a key the page has no use for: id the key, a the modifiers
    DialogKey = 7,   // a dialog key (KeyCode) pressed on the control `id`
};

// The keys the page hands a dialog, as Key events carry them in `a`: Enter
// and Escape on any control, the others on a list box.
enum class KeyCode { Enter = 0, Escape = 1, Up = 2, Down = 3, PageUp = 4, PageDown = 5, Home = 6, End = 7 };

struct Event {
    EventKind kind;
    int window;
    int id;
    int a;
    int b;
    // For an edit: the text box's selection when the user acted, or -1 when
    // the box was still waiting for an earlier edit to be shown.
    int selectionStart;
    int selectionEnd;
    bool selectionBackward;
};

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void handle(const Event& event) = 0;

protected:
    EventSink() = default;
    EventSink(const EventSink&) = default;
    EventSink& operator=(const EventSink&) = default;
};

// A window's number, by which the page's elements and events name it.
int addWindow(EventSink& sink);
void removeWindow(int window);

// Handles events until `done` holds, waiting for the page while there are none.
void pumpUntil(const std::function<bool()>& done);
// The text the event being handled carries (an edit's), UTF-16.
std::u16string currentEventText();

// Handles every event already queued, without waiting.
void handleQueued();

// For tests that act as the user from inside the program: called whenever the
// pump finds the queue empty, and then again every few milliseconds while it
// waits.
void setIdleHook(std::function<void()> hook);

}  // namespace tavlo::platform::web
