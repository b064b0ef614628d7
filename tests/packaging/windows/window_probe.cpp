// Starts a program and watches it as a user would see it start and close:
//
//   window_probe PROGRAM CLASS TITLE
//
// PROGRAM is started in its own folder, as the Start-menu shortcut starts
// it. The probe waits until the program has shown a top-level window of the
// window class CLASS with the caption TITLE, checks that it is still running
// a moment later, asks the window to close, as the close box does, and waits
// for the program to end. Exits 0 when the program ended by itself with exit
// code 0; otherwise it says what went wrong and exits 1.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Only a failing program waits these out.
constexpr DWORD kWindowWait = 30000;
constexpr DWORD kCloseWait = 20000;
constexpr DWORD kPoll = 20;
// How long the program must keep running with its window shown.
constexpr DWORD kRunning = 1000;

std::string utf8(const std::wstring& text)
{
    if (text.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                        nullptr);
    return out;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "window_probe: %s\n", message.c_str());
    return 1;
}

std::wstring caption(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// The program's visible top-level window of the class, or none. Another
// program's window of the same class (an earlier run left over) is not it.
HWND programWindow(const wchar_t* windowClass, DWORD processId)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, windowClass, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

bool ended(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

DWORD exitCode(HANDLE process)
{
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        return fail("usage: window_probe PROGRAM CLASS TITLE");
    }
    const std::wstring program = argv[1];
    const wchar_t* windowClass = argv[2];
    const std::wstring title = argv[3];

    const std::size_t slash = program.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : program.substr(0, slash);
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        return fail("cannot start " + utf8(program) + " (error " + std::to_string(GetLastError()) + ")");
    }
    CloseHandle(process.hThread);

    HWND window = nullptr;
    for (DWORD waited = 0; window == nullptr; waited += kPoll) {
        if (ended(process.hProcess)) {
            return fail("the program ended with exit code " + std::to_string(exitCode(process.hProcess)) +
                        " before it showed a window of class " + utf8(windowClass));
        }
        if (waited >= kWindowWait) {
            TerminateProcess(process.hProcess, 1);
            return fail("no window of class " + utf8(windowClass) + " within " + std::to_string(kWindowWait) +
                        " ms");
        }
        Sleep(kPoll);
        window = programWindow(windowClass, process.dwProcessId);
    }
    const std::wstring shown = caption(window);
    std::printf("window_probe: the program showed its window \"%s\"\n", utf8(shown).c_str());
    if (shown != title) {
        TerminateProcess(process.hProcess, 1);
        return fail("the window's caption is \"" + utf8(shown) + "\", expected \"" + utf8(title) + "\"");
    }

    Sleep(kRunning);
    if (ended(process.hProcess) || !IsWindow(window)) {
        return fail("the program did not keep running with its window");
    }

    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, kCloseWait) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        return fail("the program did not end within " + std::to_string(kCloseWait) + " ms of WM_CLOSE");
    }
    const DWORD code = exitCode(process.hProcess);
    CloseHandle(process.hProcess);
    if (code != 0) {
        return fail("the program ended with exit code " + std::to_string(code) + " after WM_CLOSE");
    }
    std::printf("window_probe: the program closed its window and ended with exit code 0\n");
    return 0;
}
