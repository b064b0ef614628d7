// What the resource script gives every executable that shows windows: the
// manifest's common controls of version 6 and per-monitor DPI awareness,
// and the project's version.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace tavlo::win32test {
namespace {

// Per monitor, as the manifest asks; Wine reports the first version of it
// for the second that the manifest names first.
TEST(Resources, ManifestMakesTheProcessPerMonitorDpiAware)
{
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

// Version 6 buttons, which the common controls library draws, know their
// ideal size; the system's own older buttons do not.
TEST(Resources, ManifestBringsVersion6OfTheCommonControls)
{
    HWND button = CreateWindowExW(0, L"BUTTON", L"OK", WS_POPUP | BS_PUSHBUTTON, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(button, nullptr);
    SIZE ideal{};
    EXPECT_NE(SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)), 0);
    DestroyWindow(button);
}

TEST(Resources, VersionResourceCarriesTheProjectsVersion)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const DWORD size = GetFileVersionInfoSizeW(self, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> block(size);
    ASSERT_NE(GetFileVersionInfoW(self, 0, size, block.data()), FALSE);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_NE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length), FALSE);
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(TAVLO_VERSION_MINOR, TAVLO_VERSION_MAJOR)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, TAVLO_VERSION_PATCH)));
    wchar_t* text = nullptr;
    ASSERT_NE(VerQueryValueW(block.data(), L"\\StringFileInfo\\041104B0\\ProductVersion",
                             reinterpret_cast<void**>(&text), &length),
              FALSE);
    EXPECT_EQ(std::wstring(text), TAVLO_VERSION_TEXT);
}

TEST(Resources, IconResourceIsThere)
{
    EXPECT_NE(FindResourceW(nullptr, L"IDI_ICON", RT_GROUP_ICON), nullptr);
}

}  // namespace
}  // namespace tavlo::win32test
