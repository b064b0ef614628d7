// The user of the Win32 backend's program editor, in the test's own thread:
// a click into the EDIT control, then the messages a keyboard gives the
// focused window once the message loop has translated them (the key down,
// the character if it types one, the key up), and the control's text and
// selection read back. The control counts a CR LF break as two positions;
// the contract counts one, as the text shows it.
#include <windows.h>

#include <string>

#include "dialog_boxes.h"
#include "editor_user.h"
#include "win32/startup.h"
#include "win32/win32_window.h"

namespace tavlo::contract {
namespace {

using editor::Key;

void pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        DispatchMessageW(&message);
    }
}

UINT virtualKeyOf(Key key)
{
    switch (key) {
    case Key::Return:
        return VK_RETURN;
    case Key::Backspace:
        return VK_BACK;
    case Key::Delete:
        return VK_DELETE;
    case Key::Insert:
        return VK_INSERT;
    case Key::Tab:
        return VK_TAB;
    case Key::A:
        return 'A';
    case Key::C:
        return 'C';
    case Key::V:
        return 'V';
    case Key::X:
        return 'X';
    case Key::Y:
        return 'Y';
    case Key::Z:
        return 'Z';
    case Key::Caret:
    case Key::Other:
        break;
    }
    return 0;
}

// The character the message loop makes of the key, 0 for none.
wchar_t characterOf(Key key, editor::Modifiers modifiers)
{
    const UINT virtualKey = virtualKeyOf(key);
    switch (key) {
    case Key::Return:
        return modifiers.control ? L'\n' : L'\r';
    case Key::Backspace:
        return modifiers.control ? 0x7F : L'\b';
    case Key::Tab:
        return modifiers.control ? 0 : L'\t';
    case Key::Delete:
    case Key::Insert:
    case Key::Caret:
    case Key::Other:
        return 0;
    default:
        if (modifiers.control) {
            return static_cast<wchar_t>(virtualKey - 'A' + 1);
        }
        return static_cast<wchar_t>(modifiers.shift ? virtualKey : virtualKey - 'A' + 'a');
    }
}

std::u16string controlText(HWND control)
{
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
    const int copied = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

bool crBeforeLf(const std::u16string& text, std::size_t i)
{
    return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
}

std::size_t shownOffsetOf(const std::u16string& text, std::size_t position)
{
    std::size_t offset = 0;
    for (std::size_t i = 0; i < position && i < text.size(); ++i) {
        offset += crBeforeLf(text, i) ? 0U : 1U;
    }
    return offset;
}

std::size_t positionOf(const std::u16string& text, std::size_t offset)
{
    std::size_t position = 0;
    for (std::size_t counted = 0; position < text.size() && counted < offset; ++position) {
        counted += crBeforeLf(text, position) ? 0U : 1U;
    }
    return position;
}

class Win32EditorUser : public EditorUser {
public:
    // The main window's class, which the application registers at start.
    Win32EditorUser() { platform::win32::registerMainWindowClass(L"TavloEditorContract"); }

    void clickInto(platform::MainWindow& window, int editorId) override
    {
        control_ = GetDlgItem(platform::hwndOf(window.window()), editorId);
        pump();
        PostMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        PostMessageW(control_, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        pump();
    }

    // The modifiers are held in the thread's key state while the messages
    // are handled, as the control reads them there.
    void press(Key key, editor::Modifiers modifiers) override
    {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_SHIFT] = modifiers.shift ? 0x80 : 0;
        state[VK_CONTROL] = modifiers.control ? 0x80 : 0;
        SetKeyboardState(state);
        send(virtualKeyOf(key), characterOf(key, modifiers));
        state[VK_SHIFT] = 0;
        state[VK_CONTROL] = 0;
        SetKeyboardState(state);
    }

    // Characters no key code names come as VK_PACKET, as an on-screen
    // keyboard or SendInput gives them.
    void type(std::u16string_view text) override
    {
        for (const char16_t c : text) {
            send(VK_PACKET, static_cast<wchar_t>(c));
        }
    }

    void select(std::size_t anchor, std::size_t caret) override
    {
        const std::u16string text = controlText(control_);
        SendMessageW(control_, EM_SETSEL, positionOf(text, anchor), static_cast<LPARAM>(positionOf(text, caret)));
    }

    void putForeignText(std::u16string_view text) override { win32test::setClipboardText(control_, text); }

    std::u16string shownText() const override
    {
        const std::u16string text = controlText(control_);
        std::u16string shown;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!crBeforeLf(text, i)) {
                shown += text[i];
            }
        }
        return shown;
    }

    std::pair<std::size_t, std::size_t> selection() const override
    {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(control_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const std::u16string text = controlText(control_);
        return {shownOffsetOf(text, start), shownOffsetOf(text, end)};
    }

private:
    // To the window with the keyboard focus, as a keyboard's keys go.
    void send(UINT virtualKey, wchar_t character)
    {
        HWND target = GetFocus() != nullptr ? GetFocus() : control_;
        PostMessageW(target, WM_KEYDOWN, virtualKey, 1);
        if (character != 0) {
            PostMessageW(target, WM_CHAR, character, 1);
        }
        PostMessageW(target, WM_KEYUP, virtualKey, 0xC0000001);
        pump();
    }

    HWND control_ = nullptr;
};

}  // namespace

std::unique_ptr<EditorUser> makeEditorUser() { return std::make_unique<Win32EditorUser>(); }

}  // namespace tavlo::contract
