/*
 * Answers the dialog boxes of the test's own thread from timer ticks, which keep arriving while a
 * modal loop holds that thread. Each tick either gives a dialog to the oldest queued action or,
 * after too long without progress, asks it to close and records the failure.
 */
#include "window_driver.h"

namespace tavlo::win32test {

namespace {

constexpr UINT kPollMs = 10;
// A dialog that nothing answers, or a queued action whose dialog never
// comes, fails the test after this long instead of hanging it.
constexpr std::chrono::seconds kPatience{20};

constexpr const wchar_t* kSeenProperty = L"TavloWindowDriverSeen";

// A thread timer's callback gets no user pointer, so one driver at a time is reached through here.
WindowDriver* current = nullptr;

}  // namespace

WindowDriver::WindowDriver() : progress_(std::chrono::steady_clock::now())
{
    current = this;
    timer_ = SetTimer(nullptr, 0, kPollMs, &WindowDriver::onTimer);
}

WindowDriver::~WindowDriver()
{
    KillTimer(nullptr, timer_);
    current = nullptr;
}

void WindowDriver::whenDialog(std::function<void(HWND)> action)
{
    // Actions already waiting keep their clock; queuing more must not extend it.
    if (queue_.empty()) {
        progress_ = std::chrono::steady_clock::now();
    }
    queue_.push_back(std::move(action));
}

bool WindowDriver::pumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        MSG message;
        // A dispatch that opens a modal window returns only once that closes, so the deadline
        // waits too.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
    return true;
}

void CALLBACK WindowDriver::onTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (current != nullptr) {
        current->poll();
    }
}

void WindowDriver::poll()
{
    const auto now = std::chrono::steady_clock::now();
    if (HWND window = activeDialogBox(kSeenProperty, true); window != nullptr && !queue_.empty()) {
        // Marked and dequeued before the action runs, since a nested message loop could re-enter
        // this function.
        SetPropW(window, kSeenProperty, reinterpret_cast<HANDLE>(1));
        std::function<void(HWND)> action = std::move(queue_.front());
        queue_.pop_front();
        progress_ = now;
        action(window);
        return;
    }
    HWND stuck = activeDialogBox(kSeenProperty, false);
    if (stuck != nullptr && now - progress_ > kPatience) {
        // Nothing answers this one: the test has failed, and ends.
        unexpected_ = true;
        // Spaces repeated closes by the full patience, not one per tick.
        progress_ = now;
        PostMessageW(stuck, WM_CLOSE, 0, 0);
    }
}

void postClick(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace tavlo::win32test
