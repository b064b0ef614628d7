// The bare Win32 program that tavlo.exe's start-up is measured against: the
// same window class (name, icon, cursor, light-grey brush), the same menu,
// outer size and multi-line EDIT control, and the same manifest and
// resources, made with nothing but the system's calls and shown at once.
// It runs until its window is closed.
#include <windows.h>

#include <string>
#include <string_view>

#include "identity.h"
#include "menu.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kEditorId = 1000;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        MoveWindow(GetDlgItem(window, kEditorId), 60, 10, LOWORD(lParam) - 70, HIWORD(lParam) - 20, TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The menu's texts are UTF-8, as the application keeps them.
std::wstring wide(std::string_view text)
{
    std::wstring result(static_cast<std::size_t>(text.size()), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                                           static_cast<int>(result.size()));
    result.resize(static_cast<std::size_t>(length));
    return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    const std::wstring className = wide(tavlo::resources::kWindowClass);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(instance, L"IDI_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"IDI_ICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    windowClass.lpszClassName = className.c_str();
    RegisterClassExW(&windowClass);

    HMENU menu = CreateMenu();
    for (const tavlo::resources::MenuCommand& command : tavlo::resources::kMenu.commands) {
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(command.id), wide(command.text).c_str());
    }
    HWND window = CreateWindowExW(0, className.c_str(), L"Tavlo Type RZ-7", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, kWidth, kHeight, nullptr, menu, instance, nullptr);
    CreateWindowExW(0, L"EDIT", L"",
                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                        ES_WANTRETURN,
                    0, 0, 0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), instance, nullptr);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
