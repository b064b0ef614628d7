// tavlo.exe as another program sees it: started as a user starts it, its
// window found by class, read through the calls any program may make on
// another's windows, worked by posted and sent messages, and closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialogs.h"
#include "menu.h"

namespace tavlo::win32test {
namespace {

std::wstring programPath;

constexpr auto kPatience = std::chrono::seconds(20);

bool waitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::wstring textOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring itemTextOf(HWND dialog, int id)
{
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

// The top-level window of class `className` that process `process` owns,
// and (when `owner` is given) that `owner` owns.
HWND findWindow(DWORD process, const wchar_t* className, HWND owner)
{
    struct Search {
        DWORD process;
        const wchar_t* className;
        HWND owner;
        HWND found;
    } search{process, className, owner, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD owning = 0;
            GetWindowThreadProcessId(window, &owning);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (owning == s.process && std::wstring(name) == s.className && IsWindowVisible(window) != FALSE &&
                (s.owner == nullptr || GetWindow(window, GW_OWNER) == s.owner)) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class Program {
public:
    Program()
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        std::wstring commandLine = L"\"" + programPath + L"\"";
        started_ = CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process_) != FALSE;
    }
    ~Program()
    {
        if (started_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 99);
        }
        if (started_) {
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return started_; }
    DWORD id() const { return process_.dwProcessId; }
    // The exit code once the program has ended by itself, or nothing.
    std::optional<DWORD> exitCode() const
    {
        if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(kPatience.count() * 1000)) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

TEST(SecondProcess, WindowIsFoundByClassRunsAProgramAndClosesWithExitCodeZero)
{
    Program program;
    ASSERT_TRUE(program.started()) << "cannot start the program";
    HWND window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow(program.id(), L"TavloRZ", nullptr)) != nullptr; }))
        << "no window of class TavloRZ";
    EXPECT_EQ(textOf(window), L"Tavlo Type RZ-7");
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 400);
    EXPECT_EQ(outer.bottom - outer.top, 300);
    EXPECT_NE(GetMenu(window), nullptr);

    // The text goes into the editor as a paste from another program would
    // put it there; then Run is chosen. Posted: it opens a modal window.
    HWND editor = GetDlgItem(window, 1000);
    ASSERT_NE(editor, nullptr);
    SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"loda 0003\r\nadd 0004\r\nhalt\r\n5\r\n7"));
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(resources::menu::kRun, 0), 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = findWindow(program.id(), L"#32770", window)) != nullptr; }))
        << "the run dialog did not open";
    EXPECT_EQ(textOf(dialog), L"プログラム実行");
    EXPECT_EQ(IsWindowEnabled(window), FALSE) << "the run dialog is modal";
    namespace ids = resources::run_dialog;
    for (int step = 0; step < 3; ++step) {
        SendMessageW(GetDlgItem(dialog, ids::kStepButton), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(itemTextOf(dialog, ids::kRegisterA), L"12");
    EXPECT_EQ(itemTextOf(dialog, ids::kStepButton), L"正常終了しました。");

    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return IsWindow(dialog) == FALSE; })) << "the run dialog did not close";
    EXPECT_TRUE(waitFor([&] { return IsWindowEnabled(window) != FALSE; }));

    // Alt+R as the keyboard queues it: the program's own loop makes the
    // menu's access key of it, and Run opens the dialog again.
    PostMessageW(window, WM_SYSKEYDOWN, 'R', static_cast<LPARAM>((1u << 29) | (0x13u << 16) | 1u));
    ASSERT_TRUE(waitFor([&] { return (dialog = findWindow(program.id(), L"#32770", window)) != nullptr; }))
        << "Alt+R did not choose Run";
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return IsWindowEnabled(window) != FALSE; }));

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.exitCode(), std::optional<DWORD>(0));
}

// The system's density, which Wine keeps in the prefix's registry and a
// program reads when it starts: 144 dots per inch while this lives, and the
// prefix's own default again afterwards.
class Density {
public:
    Density()
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr);
        const DWORD dpi = 144;
        RegSetValueExW(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~Density() { reset(); }
    Density(const Density&) = delete;
    Density& operator=(const Density&) = delete;

    void reset()
    {
        if (key_ != nullptr) {
            RegDeleteValueW(key_, kValue);
            RegCloseKey(key_);
            key_ = nullptr;
        }
    }
    // A run that was stopped before it could reset the density.
    static void forgetLeftover()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, kValue);
            RegCloseKey(key);
        }
    }

private:
    static constexpr const wchar_t* kKey = L"Control Panel\\Desktop";
    static constexpr const wchar_t* kValue = L"LogPixels";
    HKEY key_ = nullptr;
};

RECT placeIn(HWND window, HWND child)
{
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// At one and a half times the usual density every size the shell gives is
// one and a half times as large on the screen: the outer size and minimum,
// and the layout of the editor and the gutter.
TEST(SecondProcess, AtAHigherDensityTheWindowAndItsLayoutScale)
{
    Density density;
    Program program;
    ASSERT_TRUE(program.started());
    HWND window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow(program.id(), L"TavloRZ", nullptr)) != nullptr; }));
    density.reset();
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 600);
    EXPECT_EQ(outer.bottom - outer.top, 450);
    SetWindowPos(window, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 600);
    EXPECT_EQ(outer.bottom - outer.top, 450);

    RECT client{};
    GetClientRect(window, &client);
    const RECT editor = placeIn(window, GetDlgItem(window, 1000));
    const RECT gutter = placeIn(window, GetDlgItem(window, 1001));
    EXPECT_EQ(editor.left, 90);
    EXPECT_EQ(editor.top, 15);
    EXPECT_NEAR(editor.right, client.right - 15, 1);
    EXPECT_NEAR(editor.bottom, client.bottom - 15, 1);
    EXPECT_EQ(gutter.left, 15);
    EXPECT_EQ(gutter.right, 69);
    EXPECT_NEAR(gutter.bottom, client.bottom - 15, 1);

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.exitCode(), std::optional<DWORD>(0));
}

// The icon resource inside tavlo.exe, read as data: the four images the
// project's icon file holds.
TEST(SecondProcess, ExecutableCarriesTheProjectsIcon)
{
    HMODULE image = LoadLibraryExW(programPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    HRSRC group = FindResourceW(image, L"IDI_ICON", MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(image, group)));
    ASSERT_NE(bytes, nullptr);
    // A group header of three 16-bit words, the last of them the count,
    // then one 14-byte entry per image, starting with its width and height.
    const int count = bytes[4] | (bytes[5] << 8);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        sizes.push_back(bytes[6 + 14 * i]);
    }
    EXPECT_EQ(count, 4);
    EXPECT_EQ(sizes, (std::vector<int>{32, 16, 32, 48}));
    FreeLibrary(image);
}

}  // namespace
}  // namespace tavlo::win32test

// Takes the path of tavlo.exe. CTest gives it as a path of the Debian
// machine, which Wine's drive Z: shows as it is. The wide arguments hold
// every name a build folder can have; main's are in the ANSI code page.
int wmain(int argc, wchar_t** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: win32_second_process_tests PATH-TO-tavlo.exe\n");
        return 2;
    }
    std::wstring path = argv[1];
    if (!path.empty() && path[0] == L'/') {
        path = L"Z:" + path;
    }
    std::replace(path.begin(), path.end(), L'/', L'\\');
    tavlo::win32test::programPath = path;
    tavlo::win32test::Density::forgetLeftover();
    return RUN_ALL_TESTS();
}
