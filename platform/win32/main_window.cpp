// The main window on Win32: an overlapped window of the application's class
// with the menu bar built from its template, the program editor and the
// gutter, a static control that draws its rows itself. Sizes the interface
// gives and hears are pixels at 96 dots per inch; the window scales them to
// the screen it is on.
#include "main_window.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>

#include "accessible_names.h"
#include "identity.h"
#include "program_editor.h"
#include "startup.h"
#include "wide_text.h"
#include "win32_window.h"
#include "zoom_scale.h"

namespace tavlo::platform {

namespace {

constexpr int kDesignDpi = USER_DEFAULT_SCREEN_DPI;

std::wstring registeredClass;

// The window whose CreateWindowExW call is running: its first messages
// (WM_GETMINMAXINFO comes even before WM_NCCREATE) reach the procedure
// before the window can carry a pointer to its object.
thread_local MainWindowWidget* windowBeingCreated = nullptr;

LRESULT CALLBACK mainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// GetDpiForSystem and GetDpiForWindow came with Windows 10 1607. Imported
// by name, they would keep the program from starting at all on an older
// Windows; looked up when first needed, they are missed only there, where
// every window has the density of the screen's device context.
template <typename Function>
Function user32Function(const char* name)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC found = user32 != nullptr ? GetProcAddress(user32, name) : nullptr;
    // A pointer to a function that takes nothing and returns nothing stands
    // for any function, as GCC's cast warning knows.
    return found != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found)) : nullptr;
}

int screenDpi()
{
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return kDesignDpi;
    }
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

int systemDpi()
{
    static const auto dpiForSystem = user32Function<UINT(WINAPI*)()>("GetDpiForSystem");
    return dpiForSystem != nullptr ? static_cast<int>(dpiForSystem()) : screenDpi();
}

int windowDpi(HWND window)
{
    static const auto dpiForWindow = user32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    return dpiForWindow != nullptr ? static_cast<int>(dpiForWindow(window)) : screenDpi();
}

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The key as the interface names it, or nothing for a key it has no name
// for. Keys held with Alt belong to the menu bar. The system names the key
// that bears "+" on every layout VK_OEM_PLUS, and the one with "-"
// VK_OEM_MINUS.
std::optional<KeyPress> namedKey(WPARAM key)
{
    if (held(VK_MENU)) {
        return std::nullopt;
    }
    Modifiers modifiers = kNoModifiers;
    if (held(VK_SHIFT)) {
        modifiers |= kShift;
    }
    if (held(VK_CONTROL)) {
        modifiers |= kCtrl;
    }
    if (key >= VK_F1 && key <= VK_F12) {
        return KeyPress{static_cast<Key>(static_cast<int>(Key::F1) + static_cast<int>(key - VK_F1)), modifiers};
    }
    switch (key) {
    case VK_OEM_PLUS:
    case VK_ADD: return KeyPress{Key::Plus, modifiers};
    case VK_OEM_MINUS:
    case VK_SUBTRACT: return KeyPress{Key::Minus, modifiers};
    case '0':
    case VK_NUMPAD0: return KeyPress{Key::Digit0, modifiers};
    default: return std::nullopt;
    }
}

HMENU menuFrom(const resources::MenuTemplate& menuTemplate)
{
    HMENU menu = CreateMenu();
    for (const resources::MenuCommand& command : menuTemplate.commands) {
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(command.id), wideFromUtf8(command.text).c_str());
    }
    return menu;
}

}  // namespace

class MainWindowWidget {
public:
    MainWindowWidget(const MainWindowSetup& setup, MainWindowHandler& handler)
        : setup_(setup), handler_(handler)
    {
        windowBeingCreated = this;
        creating_ = true;
        const int dpi = systemDpi();
        // The interface's outer size counts the frame, the caption and the
        // menu bar, which is what CreateWindowExW's size is.
        HMENU menu = menuFrom(setup.menu);
        const HWND created = CreateWindowExW(0, win32::mainWindowClass().c_str(), wideFromUtf8(setup.title).c_str(),
                                             WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                             MulDiv(setup.width, dpi, kDesignDpi),
                                             MulDiv(setup.height, dpi, kDesignDpi), nullptr, menu,
                                             GetModuleHandleW(nullptr), nullptr);
        // A window destroys its menu with itself; a window that was never
        // made, or whose creation was refused, leaves the menu to its maker.
        if (created == nullptr) {
            DestroyMenu(menu);
        }
        windowBeingCreated = nullptr;
        creating_ = false;
    }

    ~MainWindowWidget()
    {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
        if (zoomFont_ != nullptr) {
            DeleteObject(zoomFont_);
        }
    }

    MainWindowWidget(const MainWindowWidget&) = delete;
    MainWindowWidget& operator=(const MainWindowWidget&) = delete;

    HWND window() const { return window_; }
    win32::ProgramEditor* editor() const { return editor_.get(); }
    HWND gutter() const { return gutter_; }

    void show()
    {
        if (window_ == nullptr) {
            return;
        }
        // The first window is shown as the program was asked to start
        // (minimised, say, from a shortcut); later calls simply show it.
        const bool first = !shown_;
        ShowWindow(window_, shown_ ? SW_SHOW : win32::startupShowCommand());
        shown_ = true;
        // Screen readers learn the controls' names once the window is up,
        // before this thread takes its next message and so before any
        // reader's question is answered: naming them is the first use of
        // the system's accessibility library, whose loading made up a
        // sixth of the program's start-up to its first visible window
        // under Wine. The gutter's rows follow with the first layout below.
        if (first && editor_ != nullptr) {
            win32::setAccessibleName(editor_->handle(), setup_.editorName);
            win32::setAccessibleName(gutter_, setup_.gutterName);
        }
        // The system sends the first size message when the window is first
        // shown; one it sent while the window was being made was kept from
        // the handler, whose window did not exist yet, and comes now.
        if (!sizeReported_) {
            RECT client{};
            GetClientRect(window_, &client);
            SendMessageW(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        }
        UpdateWindow(window_);
    }

    HWND control(int id) const
    {
        if (id == setup_.editorId) {
            return editor_ ? editor_->handle() : nullptr;
        }
        return id == setup_.gutterId ? gutter_ : nullptr;
    }

    // At the normal size the editor keeps the default font, System; larger,
    // it takes the fixed-width Japanese face System stands for on a Japanese
    // Windows, that many times as high. The gutter draws in the editor's font.
    void setZoom(int percent)
    {
        win32::setZoomPercent(percent);
        if (!editor_) {
            return;
        }
        HFONT font = nullptr;
        if (percent != 100) {
            HDC dc = GetDC(window_);
            const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            ReleaseDC(window_, dc);
            LOGFONTW face{};
            face.lfHeight = zoomed(static_cast<int>(metrics.tmHeight), percent);
            face.lfCharSet = SHIFTJIS_CHARSET;
            face.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
            wcscpy(face.lfFaceName, L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF");  // ＭＳ ゴシック
            font = CreateFontIndirectW(&face);
        }
        SendMessageW(editor_->handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (zoomFont_ != nullptr) {
            DeleteObject(zoomFont_);
        }
        zoomFont_ = font;
        InvalidateRect(gutter_, nullptr, TRUE);
    }

    int toScreen(int design) const { return MulDiv(design, dpi_, kDesignDpi); }
    int toDesign(int screen) const { return MulDiv(screen, kDesignDpi, dpi_); }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_NCCREATE:
            window_ = window;
            dpi_ = windowDpi(window);
            break;
        case WM_CREATE: return created() ? 0 : -1;
        case WM_DESTROY:
            win32::clearAccessibleText(gutter_);
            win32::clearAccessibleText(editor_ ? editor_->handle() : nullptr);
            editor_.reset();
            if (counted_) {
                counted_ = false;
                win32::mainWindowDestroyed();
            }
            // Closing the window ends the program; a window destroyed with
            // no loop running (by a test, say) has no loop to end.
            if (win32::messageLoopRunning() && win32::liveMainWindows() == 0) {
                PostQuitMessage(0);
            }
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            window_ = nullptr;
            gutter_ = nullptr;
            break;
        case WM_GETMINMAXINFO: {
            // The outer size the window starts with is also its smallest;
            // the largest is the system's.
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = {toScreen(setup_.width), toScreen(setup_.height)};
            return 0;
        }
        case WM_SIZE:
            // The size type is not looked at: a minimised window reports its
            // empty client area like any other.
            report([&] {
                sizeReported_ = true;
                handler_.sized(toDesign(LOWORD(lParam)), toDesign(HIWORD(lParam)));
            });
            return 0;
        case WM_DPICHANGED: {
            // Moved to a screen of another density: the system proposes the
            // same window at the new scale, and the layout follows from the
            // size message that comes with it.
            dpi_ = HIWORD(wParam);
            const RECT* proposed = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                         proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_ACTIVATE:
            // A modal dialog, a message box or another program takes the
            // activation; the system's default handling would give the
            // focus back to the window itself, not to the control that had
            // it, and typing would then go nowhere.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focused = GetFocus();
                focusBeforeInactive_ = focused != nullptr && IsChild(window, focused) != FALSE ? focused : nullptr;
            }
            break;
        case WM_SETFOCUS:
            if (focusBeforeInactive_ != nullptr && IsWindow(focusBeforeInactive_) != FALSE &&
                IsChild(window, focusBeforeInactive_) != FALSE) {
                SetFocus(focusBeforeInactive_);
                return 0;
            }
            break;
        // A key pressed while the window itself holds the focus, and one
        // the editor had no use for.
        case WM_KEYDOWN:
            if (takeKey(wParam)) {
                return 0;
            }
            break;
        case win32::kUnusedKeyMessage: return takeKey(wParam) ? 1 : 0;
        case WM_DRAWITEM:
            if (static_cast<int>(wParam) == setup_.gutterId) {
                drawGutter(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return TRUE;
            }
            break;
        case WM_COMMAND:
            if (lParam == 0 && HIWORD(wParam) == 0) {
                handler_.command(LOWORD(wParam));
            } else if (editor_ && reinterpret_cast<HWND>(lParam) == editor_->handle()) {
                editor_->notified(HIWORD(wParam));
            }
            return 0;
        default: break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

private:
    bool takeKey(WPARAM key)
    {
        const std::optional<KeyPress> press = namedKey(key);
        return press && handler_.keyPressed(*press);
    }

    // The rows right-aligned, the first at the height of the editor's first
    // visible row, each as high as an editor line, clipped to the panel.
    void drawGutter(const DRAWITEMSTRUCT& item) const
    {
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
        if (!editor_) {
            return;
        }
        const std::wstring rows = [&] {
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(gutter_)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(gutter_, text.data(), static_cast<int>(text.size()))));
            return text;
        }();
        RECT area{};
        SendMessageW(editor_->handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        POINT firstRow{0, area.top};
        MapWindowPoints(editor_->handle(), gutter_, &firstRow, 1);
        RECT place = item.rcItem;
        place.top = firstRow.y;
        const auto font = reinterpret_cast<HFONT>(SendMessageW(editor_->handle(), WM_GETFONT, 0, 0));
        const HGDIOBJ old = SelectObject(item.hDC, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
        SetBkMode(item.hDC, TRANSPARENT);
        SetTextColor(item.hDC, GetSysColor(COLOR_WINDOWTEXT));
        DrawTextW(item.hDC, rows.c_str(), static_cast<int>(rows.size()), &place, DT_RIGHT | DT_NOPREFIX);
        SelectObject(item.hDC, old);
    }

    bool created()
    {
        editor_ = std::make_unique<win32::ProgramEditor>(window_, setup_.editorId, setup_.editorByteLimit);
        if (editor_->handle() == nullptr) {
            editor_.reset();
            return false;
        }
        editor_->onViewChanged([this] { report([this] { handler_.editorViewChanged(); }); });
        // A sunken panel that holds the rows as its text (what a screen
        // reader reads) and draws them itself, in the editor's font, at the
        // editor's rows: a plain static control would wrap a row wider than
        // itself onto the next and start at its own top edge.
        gutter_ = CreateWindowExW(WS_EX_STATICEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOPREFIX, 0,
                                  0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(setup_.gutterId)),
                                  GetModuleHandleW(nullptr), nullptr);
        if (gutter_ == nullptr) {
            return false;
        }
        win32::mainWindowCreated();
        counted_ = true;
        return true;
    }

    // Laying out moves the editor, which tells of its changed view while
    // the layout is still running; the layout ends by reading that view, so
    // a report from inside another is left out rather than nested. While
    // CreateWindowExW runs, the handler's window is still being made and
    // hears nothing.
    template <typename Report>
    void report(Report&& tell)
    {
        if (reporting_ || creating_) {
            return;
        }
        reporting_ = true;
        tell();
        reporting_ = false;
    }

    MainWindowSetup setup_;
    MainWindowHandler& handler_;
    HWND window_ = nullptr;
    HWND gutter_ = nullptr;
    HWND focusBeforeInactive_ = nullptr;
    HFONT zoomFont_ = nullptr;
    std::unique_ptr<win32::ProgramEditor> editor_;
    int dpi_ = kDesignDpi;
    bool shown_ = false;
    bool reporting_ = false;
    bool creating_ = false;
    bool sizeReported_ = false;
    bool counted_ = false;
};

namespace {

LRESULT CALLBACK mainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* widget = reinterpret_cast<MainWindowWidget*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (widget == nullptr && windowBeingCreated != nullptr) {
        widget = windowBeingCreated;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(widget));
    }
    return widget != nullptr ? widget->handle(window, message, wParam, lParam)
                             : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

namespace win32 {

bool registerMainWindowClass(const std::wstring& name)
{
    if (name == registeredClass) {
        return true;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(instance, L"IDI_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"IDI_ICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    windowClass.lpszClassName = name.c_str();
    // A class of this name that this program registered before is as good
    // as a new one.
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (RegisterClassExW(&windowClass) == 0) {
        // The icons belong to a class only once it is registered with them.
        DestroyIcon(windowClass.hIcon);
        DestroyIcon(windowClass.hIconSm);
        if (GetClassInfoExW(instance, name.c_str(), &existing) == FALSE) {
            return false;
        }
    }
    registeredClass = name;
    return true;
}

const std::wstring& mainWindowClass() { return registeredClass; }

}  // namespace win32

MainWindow::MainWindow(const MainWindowSetup& setup, MainWindowHandler& handler)
    : widget_(std::make_unique<MainWindowWidget>(setup, handler))
{
}

MainWindow::~MainWindow() = default;

WindowRef MainWindow::window() const { return refTo(widget_->window()); }

void MainWindow::show() { widget_->show(); }

// The system shows a caption exactly as given: no character in it is markup.
void MainWindow::setTitle(std::string_view title)
{
    if (HWND window = widget_->window()) {
        SetWindowTextW(window, wideFromUtf8(title).c_str());
    }
}

void MainWindow::moveControl(int id, int x, int y, int width, int height)
{
    if (HWND control = widget_->control(id)) {
        MoveWindow(control, widget_->toScreen(x), widget_->toScreen(y), widget_->toScreen(std::max(0, width)),
                   widget_->toScreen(std::max(0, height)), TRUE);
    }
}

std::string MainWindow::editorBytes() const
{
    return widget_->editor() != nullptr ? widget_->editor()->bytes() : std::string();
}

void MainWindow::setEditorBytes(std::string_view bytes)
{
    if (widget_->editor() != nullptr) {
        widget_->editor()->setBytes(bytes);
    }
}

EditorView MainWindow::editorView() const
{
    return widget_->editor() != nullptr ? widget_->editor()->view() : EditorView{0, 0};
}

void MainWindow::setZoom(int percent) { widget_->setZoom(percent); }

void MainWindow::setGutterText(std::string_view rows)
{
    if (HWND gutter = widget_->gutter()) {
        SetWindowTextW(gutter, wideFromUtf8(rows).c_str());
        // Its name says what the gutter is; the rows it shows are read out
        // as its description.
        win32::setAccessibleDescription(gutter, rows);
        InvalidateRect(gutter, nullptr, TRUE);
    }
}

// The page goes to the program the system opens HTML files with, as a
// double-click on it in Explorer would: the MSI and the zip keep it in
// guide\ beside tavlo.exe.
bool MainWindow::openGuide()
{
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) {
            return false;
        }
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    const std::wstring folder = program.substr(0, program.find_last_of(L"\\/") + 1);
    std::wstring packaged = folder + wideFromUtf8(resources::kPackagedGuidePage);
    std::replace(packaged.begin(), packaged.end(), L'/', L'\\');
    for (const std::wstring& page : {packaged, wideFromUtf8(resources::kBuiltGuidePage)}) {
        const DWORD attributes = GetFileAttributesW(page.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            const auto result = reinterpret_cast<INT_PTR>(
                ShellExecuteW(widget_->window(), L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
            // Values above 32 mean the system started the program.
            return result > 32;
        }
    }
    return false;
}

}  // namespace tavlo::platform
