#include "window_driver.h"

#include <vector>

#include "utf16.h"

namespace tavlo::win32test {

namespace {

constexpr UINT kPollMs = 10;
// A dialog that nothing answers, or a queued action whose dialog never
// comes, fails the test after this long instead of hanging it.
constexpr std::chrono::seconds kPatience{20};

constexpr const wchar_t* kSeenProperty = L"TavloWindowDriverSeen";

WindowDriver* current = nullptr;

// This thread's newest visible dialog box that takes input: a modal window
// disables its owner, so the enabled one is the innermost.
HWND activeDialogBox(bool unseenOnly)
{
    struct Search {
        bool unseenOnly;
        HWND found;
    } search{unseenOnly, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            if (IsWindowVisible(window) != FALSE && IsWindowEnabled(window) != FALSE && classOf(window) == L"#32770" &&
                (!s.unseenOnly || GetPropW(window, kSeenProperty) == nullptr)) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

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
    if (HWND window = activeDialogBox(true); window != nullptr && !queue_.empty()) {
        SetPropW(window, kSeenProperty, reinterpret_cast<HANDLE>(1));
        std::function<void(HWND)> action = std::move(queue_.front());
        queue_.pop_front();
        progress_ = now;
        action(window);
        return;
    }
    HWND stuck = activeDialogBox(false);
    if (stuck != nullptr && now - progress_ > kPatience) {
        // Nothing answers this one: the test has failed, and ends.
        unexpected_ = true;
        progress_ = now;
        PostMessageW(stuck, WM_CLOSE, 0, 0);
    }
}

std::string textOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    const int copied = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return text::toUtf8(std::u16string(buffer.data(), buffer.data() + (copied > 0 ? copied : 0)));
}

std::wstring classOf(HWND window)
{
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

void postClick(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace tavlo::win32test
