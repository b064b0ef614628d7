// The user of the Win32 backend, in the test's own thread: a thread timer,
// which fires inside every modal loop, finds each new dialog or message box
// once it is up and hands it to the action queued for it. Clicks, keys and
// close requests go through the messages the system itself would deliver,
// and what the controls show is read back from them.
#include <windows.h>

#include <chrono>
#include <deque>

#include "dialog_boxes.h"
#include "driver.h"
#include "templates.h"
#include "utf16.h"
#include "win32/win32_window.h"

namespace tavlo::contract {
namespace {

using platform::hwndOf;
using platform::refTo;

// Ten milliseconds is the shortest period SetTimer grants; a smaller value would be raised to it.
constexpr UINT kPollMs = 10;
// A window that no queued action answers, or an action that waits longer
// than this for its window, is a failed test: the driver then closes the
// window so that the test ends instead of hanging.
constexpr std::chrono::milliseconds kPatience{5000};

// Marks a window the driver has already handed to an action.
constexpr const wchar_t* kSeenProperty = L"TavloDriverSeen";

// The length counts UTF-16 units without the terminator. A wchar_t has 16 bits on Windows, so the
// units pass into char16_t one to one.
std::string utf8Of(const wchar_t* text, std::size_t length)
{
    return text::toUtf8(std::u16string(text, text + length));
}

// Text that cannot be converted gives an empty string, so typeHere then sends nothing.
std::wstring wideOf(std::string_view utf8)
{
    const std::optional<std::u16string> text = text::toUtf16(utf8);
    return text ? std::wstring(text->begin(), text->end()) : std::wstring();
}

using win32test::classOf;
using win32test::pressKey;
using win32test::sendKeyMessage;
using win32test::textOf;

// Message boxes and template dialogs share one window class, so the property, not the class, tells
// them apart.
bool isTemplateDialog(HWND window) { return GetPropW(window, platform::kTemplateDialogProperty) != nullptr; }

// EnumChildWindows also visits the children of children, so the list holds all descendants. The
// vector reaches the captureless callback through its LPARAM.
std::vector<HWND> childrenOf(HWND window)
{
    std::vector<HWND> children;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// Tells the box's parts apart by class and style, not by control id. Hidden children are skipped,
// and the first visible static without an icon that has text supplies the message; later ones
// cannot replace it.
MessageBoxSeen readMessageBox(HWND box)
{
    MessageBoxSeen seen;
    seen.caption = textOf(box);
    seen.owner = refTo(GetWindow(box, GW_OWNER));
    for (HWND child : childrenOf(box)) {
        if (IsWindowVisible(child) == FALSE) {
            continue;
        }
        const std::wstring kind = classOf(child);
        const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        if (kind == L"Button") {
            ++seen.buttons;
        } else if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
            seen.icon = seen.icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
        } else if (kind == L"Static" && seen.text.empty()) {
            seen.text = textOf(child);
        }
    }
    return seen;
}

// The table is indexed by the Key's number, so its order must follow the enumeration's. VK_TAB
// stands twice because Tab and Shift+Tab are one key; press adds the Shift.
WPARAM virtualKeyOf(Key key)
{
    constexpr WPARAM keys[] = {VK_TAB,  VK_TAB,  VK_RETURN, VK_ESCAPE, VK_SPACE, VK_UP,
                               VK_DOWN, VK_PRIOR, VK_NEXT,  VK_HOME,   VK_END};
    return keys[static_cast<int>(key)];
}

// Actions wait in a queue and are taken strictly from its front, each by one window of the kind it
// was queued for. The timer callback reaches the driver through the static current_, so only one
// driver can be live at a time.
class Win32Driver final : public Driver {
public:
    Win32Driver()
    {
        current_ = this;
        // Without a window the id passed in is ignored, and the returned one is what KillTimer
        // needs.
        timer_ = SetTimer(nullptr, 0, kPollMs, &Win32Driver::onTimer);
    }
    ~Win32Driver() override
    {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    Win32Driver(const Win32Driver&) = delete;
    Win32Driver& operator=(const Win32Driver&) = delete;

    void whenDialogShown(std::function<void(WindowRef)> action) override
    {
        queue(true, [action = std::move(action)](HWND dialog) { action(refTo(dialog)); });
    }

    void answerMessageBox(std::function<void(const MessageBoxSeen&)> check) override
    {
        // The check runs while the box is still up, since its controls can be read only until the
        // click or the close request ends it.
        queue(false, [check = std::move(check)](HWND box) {
            check(readMessageBox(box));
            if (HWND ok = GetDlgItem(box, IDOK)) {
                SendMessageW(ok, BM_CLICK, 0, 0);
            } else {
                SendMessageW(box, WM_CLOSE, 0, 0);
            }
        });
    }

    // A window that never came leaves its entry in the queue, and one that had to be dismissed
    // sets failed_, which stays set even if the queue empties later.
    bool allAnswered() const override { return queue_.empty() && !failed_; }

    void click(WindowRef dialog, int id) override
    {
        // A disabled button takes no mouse input at all.
        HWND button = GetDlgItem(hwndOf(dialog), id);
        if (button != nullptr && IsWindowEnabled(button) != FALSE) {
            // The click is sent, not posted: if the button's command opens another modal window,
            // this call returns only after that window has ended.
            SendMessageW(button, BM_CLICK, 0, 0);
        }
    }

    void press(WindowRef dialog, Key key) override
    {
        pressKey(hwndOf(dialog), virtualKeyOf(key), key == Key::ShiftTab);
    }

    // This is the command a click on the title bar's close box produces, so the dialog can still
    // treat it as it treats the user's own.
    void requestClose(WindowRef dialog) override { SendMessageW(hwndOf(dialog), WM_SYSCOMMAND, SC_CLOSE, 0); }

    // Each character as an input method or a keyboard layout hands it over,
    // through the dialog manager to the focused control.
    void typeHere(WindowRef dialog, std::string_view text) override
    {
        // A character outside the basic plane goes as two messages, one for each surrogate.
        for (wchar_t unit : wideOf(text)) {
            sendKeyMessage(hwndOf(dialog), WM_CHAR, static_cast<WPARAM>(unit), 1);
        }
    }

    bool isShown(WindowRef dialog) const override { return IsWindowVisible(hwndOf(dialog)) != FALSE; }

    bool hasCloseBox(WindowRef dialog) const override
    {
        // The title bar has a close box only together with the system menu, so that style bit
        // answers for it.
        return (static_cast<DWORD>(GetWindowLongW(hwndOf(dialog), GWL_STYLE)) & WS_SYSMENU) != 0;
    }

    std::string caption(WindowRef dialog) const override { return textOf(hwndOf(dialog)); }

    WindowRef ownerOf(WindowRef dialog) const override { return refTo(GetWindow(hwndOf(dialog), GW_OWNER)); }

    bool sameWindow(WindowRef a, WindowRef b) const override { return hwndOf(a) == hwndOf(b); }

    std::optional<int> focusedControl(WindowRef dialog) const override
    {
        HWND window = hwndOf(dialog);
        HWND focused = GetFocus();
        if (focused == nullptr || IsChild(window, focused) == FALSE) {
            return std::nullopt;
        }
        // The focus may be in a control's own child, such as the edit field inside a combo box;
        // climbing to the dialog's direct child gives the id the template knows. The IsChild test
        // above guarantees that the climb meets the dialog.
        while (GetParent(focused) != window) {
            focused = GetParent(focused);
        }
        const int id = GetDlgCtrlID(focused);
        // A template stores ids as 16-bit words, so a control given -1 there reads back as 0xFFFF.
        return id == 0xFFFF ? resources::kUnaddressed : id;
    }

    std::string shownText(WindowRef dialog, int id) const override
    {
        HWND control = GetDlgItem(hwndOf(dialog), id);
        return control != nullptr ? textOf(control) : std::string();
    }

    bool isEnabled(WindowRef dialog, int id) const override
    {
        HWND control = GetDlgItem(hwndOf(dialog), id);
        return control != nullptr && IsWindowEnabled(control) != FALSE;
    }

    std::vector<std::string> listItems(WindowRef dialog, int id) const override
    {
        std::vector<std::string> items;
        HWND list = GetDlgItem(hwndOf(dialog), id);
        if (list == nullptr) {
            return items;
        }
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const auto index = static_cast<WPARAM>(i);
            const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
            // The length leaves out the terminator, which LB_GETTEXT writes too: an item of 4
            // units needs 5. An error, which is negative, counts as length 0.
            std::wstring item(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
            const LRESULT copied = SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(item.data()));
            items.push_back(utf8Of(item.data(), static_cast<std::size_t>(copied > 0 ? copied : 0)));
        }
        return items;
    }

    int selectedListItem(WindowRef dialog, int id) const override
    {
        HWND list = GetDlgItem(hwndOf(dialog), id);
        // LB_GETCURSEL itself gives -1 when nothing is selected, so a missing list and an empty
        // selection read the same.
        return list != nullptr ? static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : -1;
    }

    bool listItemVisible(WindowRef dialog, int id, int index) const override
    {
        HWND list = GetDlgItem(hwndOf(dialog), id);
        RECT item{};
        RECT client{};
        if (list == nullptr || SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(&item)) == LB_ERR) {
            return false;
        }
        GetClientRect(list, &client);
        // The whole row must lie inside the client area: in a list 100 pixels high, a row from 96
        // to 112 does not count as visible.
        return item.bottom > item.top && item.top >= client.top && item.bottom <= client.bottom;
    }

private:
    struct Entry {
        bool forTemplateDialog;
        std::function<void(HWND)> act;
    };

    using Clock = std::chrono::steady_clock;

    void queue(bool forTemplateDialog, std::function<void(HWND)> act)
    {
        // Patience starts when the queue begins to wait. Adding behind a waiting entry must not
        // give that entry more time.
        if (queue_.empty()) {
            progress_ = Clock::now();
        }
        queue_.push_back({forTemplateDialog, std::move(act)});
    }

    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        // KillTimer leaves a WM_TIMER that is already in the queue, so a tick can still arrive
        // after the driver has gone.
        if (current_ != nullptr) {
            current_->poll();
        }
    }

    void poll()
    {
        HWND window = win32test::activeDialogBox(kSeenProperty, true);
        // Only the front entry is tried. A window of the other kind stays unmarked and runs into
        // the patience limit below.
        if (window != nullptr && !queue_.empty() && queue_.front().forTemplateDialog == isTemplateDialog(window)) {
            // Marked before the action runs: the action may enter a modal loop, whose ticks call
            // poll again, and the same window must not be handed over twice.
            SetPropW(window, kSeenProperty, reinterpret_cast<HANDLE>(1));
            // Taken out of the queue before it runs, so that a nested poll finds the next entry at
            // the front, and so that the action may queue more.
            Entry entry = std::move(queue_.front());
            queue_.pop_front();
            progress_ = Clock::now();
            entry.act(window);
            progress_ = Clock::now();
            return;
        }
        // With no new window, one already handed over but still open counts as stuck, which covers
        // an action that failed to end its dialog. With no dialog up at all nothing is dismissed,
        // and a waiting entry shows through allAnswered.
        HWND stuck = window != nullptr ? window : win32test::activeDialogBox(kSeenProperty, false);
        if (stuck != nullptr && Clock::now() - progress_ > kPatience) {
            failed_ = true;
            // The next dismissal, of this window or another, waits a full period again instead of
            // following at the next tick.
            progress_ = Clock::now();
            dismiss(stuck);
        }
    }

    // Ends a window no action answered, whatever its procedure would do.
    static void dismiss(HWND window)
    {
        if (isTemplateDialog(window)) {
            // The 0 becomes the result of the dialog's modal call.
            EndDialog(window, 0);
        } else {
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }

    static inline Win32Driver* current_ = nullptr;
    UINT_PTR timer_ = 0;
    std::deque<Entry> queue_;
    // When the queue last began to wait, or a window was last handed over, finished with or
    // dismissed; patience is measured from here.
    Clock::time_point progress_ = Clock::now();
    bool failed_ = false;
};

}  // namespace

// Call this on the thread that runs the dialogs: the timer belongs to the calling thread and ticks
// only while that thread dispatches messages.
std::unique_ptr<Driver> makeDriver() { return std::make_unique<Win32Driver>(); }

}  // namespace tavlo::contract
