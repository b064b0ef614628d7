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

    // The user's actions on a dialog. Keys go to the control that has the
    // keyboard focus, as a user's keys do.
    virtual void click(WindowRef dialog, int id) = 0;
    virtual void focus(WindowRef dialog, int id) = 0;
    virtual void pressEnter(WindowRef dialog) = 0;
    virtual void pressEscape(WindowRef dialog) = 0;
    // What the close box or the window manager's close does.
    virtual void requestClose(WindowRef dialog) = 0;
    // Types `text` into an edit box, one character after another.
    virtual void type(WindowRef dialog, int id, std::string_view text) = 0;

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
