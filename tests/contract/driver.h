// What a platform test does as the user of a backend, and what it reads of
// the screen, in the interface's own terms: windows are WindowRefs, controls
// are template ids and texts are UTF-8.
//
// Each backend implements this once for its toolkit; the tests that use it
// are the same for every backend. A test acts on a modal dialog from inside
// its modal loop: it queues an action for the next dialog or message box
// and then starts the call that shows it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window.h"

namespace tavlo::contract {

using platform::WindowRef;

// The keys a user presses in a dialog.
enum class Key { Tab, ShiftTab, Enter, Escape, Space, Up, Down, PageUp, PageDown, Home, End };

// More presses of Tab than any test dialog has tab stops.
inline constexpr int kMostTabPresses = 16;

// A message box as the user saw it.
struct MessageBoxSeen {
    std::string text;
    std::string caption;
    int buttons = 0;
    bool icon = false;
    WindowRef owner;
};

class Driver {
public:
    virtual ~Driver() = default;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Runs `action` once the next dialog built from a template is up and
    // running modally. Actions and answers run in the order they were
    // queued, and an action may show further dialogs that later entries
    // answer.
    virtual void whenDialogShown(std::function<void(WindowRef dialog)> action) = 0;
    // Once the next message box is up, shows it to `check` and then presses
    // its OK button (or, if it has none, dismisses it).
    virtual void answerMessageBox(std::function<void(const MessageBoxSeen& box)> check) = 0;
    // True once every queued action and answer has run, none of them late.
    virtual bool allAnswered() const = 0;

    // The user's actions on a dialog. Keys go where the system sends a
    // keyboard's keys, to the control that has the keyboard focus, through
    // every layer a real key passes (the dialog manager, the toolkit's key
    // events, the page's key events); no driver sets the focus itself.
    virtual void click(WindowRef dialog, int id) = 0;
    virtual void press(WindowRef dialog, Key key) = 0;
    // What the close box or the window manager's close does.
    virtual void requestClose(WindowRef dialog) = 0;
    // Types `text` where the focus is, one character after another.
    virtual void typeHere(WindowRef dialog, std::string_view text) = 0;

    void pressEnter(WindowRef dialog) { press(dialog, Key::Enter); }
    void pressEscape(WindowRef dialog) { press(dialog, Key::Escape); }
    // Moves the focus to the control as a user does, with Tab; a control
    // that Tab does not reach is not focused.
    void focus(WindowRef dialog, int id)
    {
        for (int i = 0; i < kMostTabPresses && focusedControl(dialog) != id; ++i) {
            press(dialog, Key::Tab);
        }
    }
    // Tabs to the edit box and types `text` into it.
    void type(WindowRef dialog, int id, std::string_view text)
    {
        focus(dialog, id);
        if (focusedControl(dialog) == id) {
            typeHere(dialog, text);
        }
    }

    // What the user sees.
    virtual bool isShown(WindowRef dialog) const = 0;
    virtual bool hasCloseBox(WindowRef dialog) const = 0;
    virtual std::string caption(WindowRef dialog) const = 0;
    virtual WindowRef ownerOf(WindowRef dialog) const = 0;
    virtual bool sameWindow(WindowRef a, WindowRef b) const = 0;
    // The id of the control with the keyboard focus; nothing when no
    // control of this dialog has it.
    virtual std::optional<int> focusedControl(WindowRef dialog) const = 0;
    // The text a label, push button or edit box shows.
    virtual std::string shownText(WindowRef dialog, int id) const = 0;
    virtual bool isEnabled(WindowRef dialog, int id) const = 0;
    // A list box's items as shown, in order.
    virtual std::vector<std::string> listItems(WindowRef dialog, int id) const = 0;
    // The selected item's index, or -1.
    virtual int selectedListItem(WindowRef dialog, int id) const = 0;
    // Whether the item is wholly inside the list's visible area.
    virtual bool listItemVisible(WindowRef dialog, int id, int index) const = 0;

protected:
    Driver() = default;
};

// The backend's driver, fresh for each test.
std::unique_ptr<Driver> makeDriver();

}  // namespace tavlo::contract
