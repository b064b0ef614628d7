// The user of the Win32 application, in the test's own thread: a thread
// timer, which fires inside every modal loop (the run dialog's, the file
// dialogs', a message box's), hands each new dialog box to the action queued
// for it. Actions post their clicks, since a click that opens another modal
// window would not return until that window closed.
#pragma once

#include <windows.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include "dialog_boxes.h"

namespace tavlo::win32test {

class WindowDriver {
public:
    WindowDriver();
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // The next dialog box of this thread that comes up goes to `action`.
    void whenDialog(std::function<void(HWND)> action);
    // Every queued action ran, and no dialog came that none was queued for.
    bool allAnswered() const { return queue_.empty() && !unexpected_; }

    // Handles this thread's messages until `done` holds or the patience
    // runs out; false then.
    static bool pumpUntil(const std::function<bool()>& done);

private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD);
    void poll();

    UINT_PTR timer_ = 0;
    std::deque<std::function<void(HWND)>> queue_;
    std::chrono::steady_clock::time_point progress_;
    bool unexpected_ = false;
};

// A click on button `id` of `dialog`, posted, so that it returns before
// the window the click opens.
void postClick(HWND dialog, int id);

}  // namespace tavlo::win32test
