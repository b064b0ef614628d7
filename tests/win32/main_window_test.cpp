// The main window as the system sees it: class, style, size and minimum,
// menu, the layout of the editor and the gutter, and the run dialog opened
// from the menu, by command and by keyboard.
#include <string>
#include <vector>

#include "app_fixture.h"
#include "dialogs.h"
#include "menu.h"

namespace tavlo::win32test {
namespace {

TEST_F(AppTest, WindowHasTheApplicationsClassStyleIconAndTitle)
{
    HWND window = mainWindow();
    EXPECT_EQ(classOf(window), L"TavloRZ");
    EXPECT_EQ(textOf(window), "Tavlo Type RZ-7");
    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)), GetStockObject(LTGRAY_BRUSH));
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0) << "no icon from the resource IDI_ICON";
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICONSM), 0);
    EXPECT_NE(IsWindowVisible(window), FALSE);
}

TEST_F(AppTest, MenuBarHoldsTheFourCommandsInOrderWithoutDropDowns)
{
    HMENU menu = GetMenu(mainWindow());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    const std::vector<std::pair<UINT, std::wstring>> expected = {
        {40001, L"開く(&O)"}, {40002, L"保存(&S)"}, {40005, L"上書保存"}, {40003, L"実行(&R)"}};
    for (int i = 0; i < 4; ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        EXPECT_EQ(GetMenuItemID(menu, i), expected[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(std::wstring(text), expected[static_cast<std::size_t>(i)].second);
        EXPECT_EQ(GetSubMenu(menu, i), nullptr);
    }
}

TEST_F(AppTest, OuterSizeStartsAt400By300AndGoesNoSmaller)
{
    RECT outer{};
    GetWindowRect(mainWindow(), &outer);
    EXPECT_EQ(outer.right - outer.left, 400);
    EXPECT_EQ(outer.bottom - outer.top, 300);

    MINMAXINFO limits{};
    SendMessageW(mainWindow(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 400);
    EXPECT_EQ(limits.ptMinTrackSize.y, 300);

    // The system holds a sizing frame to the minimum tracking size.
    SetWindowPos(mainWindow(), nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(mainWindow(), &outer);
    EXPECT_EQ(outer.right - outer.left, 400);
    EXPECT_EQ(outer.bottom - outer.top, 300);
}

TEST_F(AppTest, SizeMessagesPlaceEditorAndGutterAndRenumberTheGutter)
{
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{640, 480}, Case{401, 333}, Case{1000, 305}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SetWindowPos(mainWindow(), nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
        RECT client{};
        GetClientRect(mainWindow(), &client);
        const RECT editorPlace = placeOf(editor());
        const RECT gutterPlace = placeOf(gutter());
        EXPECT_EQ(editorPlace.left, 60);
        EXPECT_EQ(editorPlace.top, 10);
        EXPECT_EQ(editorPlace.right, client.right - 10);
        EXPECT_EQ(editorPlace.bottom, client.bottom - 10);
        EXPECT_EQ(gutterPlace.left, 10);
        EXPECT_EQ(gutterPlace.top, 10);
        EXPECT_EQ(gutterPlace.right, 46);
        EXPECT_EQ(gutterPlace.bottom, client.bottom - 10);
        EXPECT_GT(shell_->window().editorView().fullyVisibleRows, 0);
        EXPECT_EQ(textOf(gutter()), expectedGutter());
    }
    // A client area smaller than the margins (a minimised window reports
    // one) leaves both controls with no size rather than a negative one.
    SendMessageW(mainWindow(), WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(30, 15));
    const RECT editorPlace = placeOf(editor());
    const RECT gutterPlace = placeOf(gutter());
    EXPECT_EQ(editorPlace.right - editorPlace.left, 0);
    EXPECT_EQ(editorPlace.bottom - editorPlace.top, 0);
    EXPECT_EQ(gutterPlace.right - gutterPlace.left, 36);
    EXPECT_EQ(gutterPlace.bottom - gutterPlace.top, 0);
}

TEST_F(AppTest, GutterFollowsTheEditorsScrolling)
{
    std::string program;
    for (int i = 0; i < 200; ++i) {
        program += "inc a\r\n";
    }
    shell_->window().setEditorBytes(program);
    SendMessageW(editor(), WM_VSCROLL, SB_PAGEDOWN, 0);
    SendMessageW(editor(), WM_VSCROLL, SB_PAGEDOWN, 0);
    const auto first = static_cast<int>(SendMessageW(editor(), EM_GETFIRSTVISIBLELINE, 0, 0));
    ASSERT_GT(first, 0);
    EXPECT_EQ(shell_->window().editorView().firstVisibleLine, first);
    char firstRow[8];
    std::snprintf(firstRow, sizeof firstRow, "%04d", first);
    EXPECT_EQ(textOf(gutter()).substr(0, 4), firstRow);
    EXPECT_EQ(textOf(gutter()), expectedGutter());
}

// The run dialog's first three steps of the typical program, read from its
// fields, then closed by its close box.
void stepTypicalRun(HWND dialog, std::vector<std::string>& seen)
{
    namespace ids = resources::run_dialog;
    seen.push_back(textOf(dialog));
    for (int step = 0; step < 3; ++step) {
        SendMessageW(GetDlgItem(dialog, ids::kStepButton), BM_CLICK, 0, 0);
        seen.push_back(textOf(GetDlgItem(dialog, ids::kRegisterA)) + " " +
                       textOf(GetDlgItem(dialog, ids::kCurrentLine)) + " " +
                       textOf(GetDlgItem(dialog, ids::kLastResult)));
    }
    seen.push_back(textOf(GetDlgItem(dialog, ids::kStepButton)));
    seen.push_back(IsWindowEnabled(GetDlgItem(dialog, ids::kStepButton)) != FALSE ? "enabled" : "disabled");
    seen.push_back(GetWindow(dialog, GW_OWNER) != nullptr ? "owned" : "ownerless");
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

const std::vector<std::string> kTypicalRun = {
    "プログラム実行", "5 0 0", "12 1 12", "12 2 12", "正常終了しました。", "disabled", "owned"};

TEST_F(AppTest, RunCommandOpensTheRunDialogOwnedByTheWindowAndSteps)
{
    shell_->window().setEditorBytes("loda 0003\r\nadd 0004\r\nhalt\r\n5\r\n7");
    SetFocus(editor());
    std::vector<std::string> seen;
    driver_.whenDialog([&](HWND dialog) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), mainWindow());
        stepTypicalRun(dialog, seen);
    });
    command(resources::menu::kRun);
    EXPECT_EQ(seen, kTypicalRun);
    // The editor is left as it was, and the window takes input again,
    // typing going to the editor as before.
    EXPECT_EQ(shell_->window().editorBytes(), "loda 0003\r\nadd 0004\r\nhalt\r\n5\r\n7");
    EXPECT_NE(IsWindowEnabled(mainWindow()), FALSE);
    EXPECT_TRUE(WindowDriver::pumpUntil([&] { return GetFocus() == editor(); }));
}

TEST_F(AppTest, AltAndTheAccessKeyChooseRunFromTheMenuBar)
{
    shell_->window().setEditorBytes("loda 0003\r\nadd 0004\r\nhalt\r\n5\r\n7");
    std::vector<std::string> seen;
    driver_.whenDialog([&](HWND dialog) { stepTypicalRun(dialog, seen); });
    // Alt+R as TranslateMessage hands it on: a system character with the
    // Alt bit set, which the window's default handling gives to the menu.
    PostMessageW(mainWindow(), WM_SYSCHAR, L'r', static_cast<LPARAM>(1u << 29));
    EXPECT_TRUE(WindowDriver::pumpUntil([&] { return seen.size() == kTypicalRun.size(); }));
    EXPECT_EQ(seen, kTypicalRun);
}

// Alt alone puts the menu bar in keyboard mode on its first command; three
// presses of the right arrow reach Run, and Enter chooses it. Typing then
// goes where it went before.
TEST_F(AppTest, AltArrowsAndEnterChooseRunFromTheMenuBar)
{
    shell_->window().setEditorBytes("loda 0003\r\nadd 0004\r\nhalt\r\n5\r\n7");
    std::vector<std::string> seen;
    driver_.whenDialog([&](HWND dialog) { stepTypicalRun(dialog, seen); });
    SetFocus(editor());
    const auto altDown = static_cast<LPARAM>((1u << 29) | 1u);
    const auto altUp = static_cast<LPARAM>((1u << 29) | (1u << 30) | (1u << 31) | 1u);
    PostMessageW(mainWindow(), WM_SYSKEYDOWN, VK_MENU, altDown);
    PostMessageW(mainWindow(), WM_SYSKEYUP, VK_MENU, altUp);
    for (WPARAM key : {WPARAM{VK_RIGHT}, WPARAM{VK_RIGHT}, WPARAM{VK_RIGHT}, WPARAM{VK_RETURN}}) {
        PostMessageW(mainWindow(), WM_KEYDOWN, key, 1);
        PostMessageW(mainWindow(), WM_KEYUP, key, static_cast<LPARAM>((1u << 30) | (1u << 31) | 1u));
    }
    EXPECT_TRUE(WindowDriver::pumpUntil([&] { return seen.size() == kTypicalRun.size(); }));
    EXPECT_EQ(seen, kTypicalRun);
    EXPECT_TRUE(WindowDriver::pumpUntil([&] { return GetFocus() == editor(); }));
}

// The zoom keys reach the shell from the editor, which has no use for them,
// and from the window itself; Ctrl is held as the key state says, since
// the keys are read with it. Without Ctrl, "0" types as before.
TEST_F(AppTest, ZoomKeysReachTheShellFromTheEditorAndTheWindow)
{
    // The pump's TranslateMessage makes the key's character, as a real
    // loop does.
    const auto press = [](HWND target, WPARAM key, bool control) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_CONTROL] = control ? 0x80 : 0;
        SetKeyboardState(state);
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>((1u << 30) | (1u << 31) | 1u));
        // Once the queue is empty, the key and its character were handled.
        MSG message;
        WindowDriver::pumpUntil([&] { return PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) == FALSE; });
        state[VK_CONTROL] = 0;
        SetKeyboardState(state);
    };
    press(editor(), VK_OEM_PLUS, true);
    EXPECT_EQ(shell_->zoom(), 125);
    press(mainWindow(), VK_ADD, true);
    EXPECT_EQ(shell_->zoom(), 150);
    press(editor(), VK_SUBTRACT, true);
    EXPECT_EQ(shell_->zoom(), 125);
    press(editor(), '0', true);
    EXPECT_EQ(shell_->zoom(), 100);
    press(editor(), '0', false);
    EXPECT_EQ(shell_->zoom(), 100);
    EXPECT_EQ(shell_->window().editorBytes(), "0");
}

// The system's handler for HTML files, for the length of a test: a
// command that writes the file it is given into a record, where the test
// reads it, so that no browser starts. The tests' prefix has no handler of
// its own (its browser is switched off), and Wine looks handlers up among
// the machine's classes only, so the association is made there, through
// the classes root, and taken away after; one that was there before is put
// back.
class HtmlHandlerRecord {
public:
    HtmlHandlerRecord()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        record_ = std::wstring(temp) + L"guide-opened.txt";
        DeleteFileW(record_.c_str());
        HKEY existing = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L".html", 0, KEY_READ, &existing) == ERROR_SUCCESS) {
            wchar_t value[256] = {};
            DWORD size = sizeof value - sizeof(wchar_t);
            if (RegQueryValueExW(existing, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
                ERROR_SUCCESS) {
                previous_ = value;
            }
            RegCloseKey(existing);
            hadOne_ = true;
        }
        set(L".html", L"GuideRecord.Html");
        set(L"GuideRecord.Html\\shell\\open\\command",
            L"\"C:\\windows\\system32\\cmd.exe\" /c echo %1>\"" + record_ + L"\"");
    }
    ~HtmlHandlerRecord()
    {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"GuideRecord.Html");
        if (hadOne_) {
            set(L".html", previous_);
        } else {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, L".html");
        }
        DeleteFileW(record_.c_str());
    }
    HtmlHandlerRecord(const HtmlHandlerRecord&) = delete;
    HtmlHandlerRecord& operator=(const HtmlHandlerRecord&) = delete;

    // The file the handler was given, once it has written it; empty if it
    // never did.
    std::string opened() const
    {
        std::string text;
        WindowDriver::pumpUntil([&] {
            FILE* f = _wfopen(record_.c_str(), L"rb");
            if (f == nullptr) {
                return false;
            }
            char buffer[1024] = {};
            text.assign(buffer, fread(buffer, 1, sizeof buffer, f));
            fclose(f);
            // cmd writes the line and its break in one go.
            return text.find('\n') != std::string::npos;
        });
        return text;
    }

private:
    static void set(const std::wstring& key, const std::wstring& value)
    {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }

    std::wstring record_;
    bool hadOne_ = false;
    std::wstring previous_;
};

// F1 in the editor hands the guide's first page to the system, which opens
// it with its handler for HTML files; the page is the build's, since this
// program is no package. The menu bar stays as it was.
TEST_F(AppTest, F1OpensTheGuideWithTheSystemsHandlerForHtml)
{
    HtmlHandlerRecord handler;
    const int items = GetMenuItemCount(GetMenu(mainWindow()));
    PostMessageW(editor(), WM_KEYDOWN, VK_F1, 1);
    PostMessageW(editor(), WM_KEYUP, VK_F1, static_cast<LPARAM>((1u << 30) | (1u << 31) | 1u));
    const std::string opened = handler.opened();
    EXPECT_NE(opened.find("\\guide\\index.html"), std::string::npos) << opened;
    EXPECT_EQ(GetMenuItemCount(GetMenu(mainWindow())), items);
    EXPECT_EQ(shell_->window().editorBytes(), "");
}

// The run dialog by keyboard, through the dialog manager as a learner's
// keys go: Tab round to the step button and Enter, which the dialog manager
// would make a click on it, does not step; Space steps; after the end the
// focus has left the disabled button, so Tab and the listing's keys still
// work, the highlight stays on the current line, and Escape closes.
TEST_F(AppTest, TheKeyboardWorksTheRunDialogAsOnEverySystem)
{
    namespace ids = resources::run_dialog;
    shell_->window().setEditorBytes("loda 0003\r\nadd 0004\r\nhalt\r\n5\r\n7");
    std::vector<std::string> seen;
    driver_.whenDialog([&](HWND dialog) {
        const auto focused = [] { return GetDlgCtrlID(GetFocus()); };
        const auto fields = [dialog] {
            return textOf(GetDlgItem(dialog, ids::kRegisterA)) + " " + textOf(GetDlgItem(dialog, ids::kCurrentLine));
        };
        EXPECT_EQ(focused(), ids::kStepButton);
        for (int i = 0; i < 3; ++i) {
            pressKey(dialog, VK_TAB);
        }
        EXPECT_EQ(focused(), ids::kStepButton);
        pressKey(dialog, VK_RETURN);
        seen.push_back(fields());
        for (int i = 0; i < 3; ++i) {
            pressKey(dialog, VK_SPACE);
            seen.push_back(fields());
        }
        seen.push_back(textOf(GetDlgItem(dialog, ids::kStepButton)));
        EXPECT_EQ(focused(), ids::kOutputList);
        pressKey(dialog, VK_TAB);
        EXPECT_EQ(focused(), ids::kListing);
        pressKey(dialog, VK_DOWN);
        pressKey(dialog, VK_DOWN);
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, ids::kListing), LB_GETCURSEL, 0, 0), 2);
        pressKey(dialog, VK_ESCAPE);
        seen.push_back(IsWindowVisible(dialog) != FALSE ? "open" : "closed");
    });
    command(resources::menu::kRun);
    EXPECT_EQ(seen, (std::vector<std::string>{"0 0", "5 0", "12 1", "12 2", "正常終了しました。", "closed"}));
}

// The projector view on Win32: the editor's font grows, and the gutter,
// which draws in it, is wide enough for every row number and keeps clear of
// the editor; back at the normal size the editor has the default font again.
TEST_F(AppTest, ProjectorViewGrowsTheEditorsFontAndTheGutterHoldsItsNumbers)
{
    const auto rowHeight = [&](HFONT font) {
        HDC dc = GetDC(editor());
        const HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SIZE digits{};
        GetTextExtentPoint32W(dc, L"0000", 4, &digits);
        SelectObject(dc, old);
        ReleaseDC(editor(), dc);
        return std::pair<int, int>{static_cast<int>(metrics.tmHeight), static_cast<int>(digits.cx)};
    };
    const auto editorFont = [&] { return reinterpret_cast<HFONT>(SendMessageW(editor(), WM_GETFONT, 0, 0)); };
    const int normal = rowHeight(editorFont()).first;
    for (const int zoom : {200, 300}) {
        SCOPED_TRACE(zoom);
        while (shell_->zoom() < zoom) {
            shell_->keyPressed({platform::Key::Plus, platform::kCtrl});
        }
        const auto [height, digitsWidth] = rowHeight(editorFont());
        EXPECT_NEAR(height, normal * zoom / 100, normal / 4 + 1);
        RECT inside{};
        GetClientRect(gutter(), &inside);
        EXPECT_LE(digitsWidth, inside.right);
        const RECT g = placeOf(gutter());
        const RECT e = placeOf(editor());
        EXPECT_LE(g.right, e.left);
    }
    shell_->keyPressed({platform::Key::Digit0, platform::kCtrl});
    EXPECT_EQ(editorFont(), nullptr);
}

TEST_F(AppTest, CommandsThatAreNoMenuCommandsDoNothing)
{
    const std::string before = textOf(mainWindow());
    for (int id : {0, 1, 2, 40004, 40006, 1000}) {
        command(id);
    }
    // An edit control's notification arrives as a command from the control.
    SendMessageW(mainWindow(), WM_COMMAND, MAKEWPARAM(kEditorId, EN_CHANGE), reinterpret_cast<LPARAM>(editor()));
    EXPECT_EQ(textOf(mainWindow()), before);
    EXPECT_EQ(shell_->window().editorBytes(), "");
}

}  // namespace
}  // namespace tavlo::win32test
