// The user of the Win32 backend's program editor, in the test's own thread:
// a click into the EDIT control, then the messages a keyboard gives the
// focused window once the message loop has translated them (the key down,
// the character if it types one, the key up), compositions through the
// tests' own input method (test_input_method.h), which sends the control
// what a real one sends, and the control's text and selection read back.
// The control counts a CR LF break as two positions; the contract counts
// one, as the text shows it.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <cstring>
#include <optional>
#include <string>

#include "dialog_boxes.h"
#include "editor_user.h"
#include "test_input_method.h"
#include "win32/startup.h"
#include "win32/win32_window.h"

namespace tavlo::contract {
namespace {

using editor::Key;

// Another program's side of a drag: its text, and the source that lets go
// at the second time the system asks, the first having taken the drag over
// the editor. COM objects are freed through Release, never through a
// pointer to their interface, which has no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <typename Interface>
class Unknown : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == __uuidof(Interface)) {
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Each lives on the stack for the length of one drag.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

class DraggedText final : public Unknown<IDataObject> {
public:
    explicit DraggedText(std::u16string_view text) : text_(text) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (QueryGetData(format) != S_OK) {
            return DV_E_FORMATETC;
        }
        const std::size_t size = (text_.size() + 1) * sizeof(char16_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        void* at = block != nullptr ? GlobalLock(block) : nullptr;
        if (at == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::memcpy(at, text_.c_str(), size);
        GlobalUnlock(block);
        *medium = STGMEDIUM{};
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        return format->cfFormat == CF_UNICODETEXT && (format->tymed & TYMED_HGLOBAL) != 0 ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::u16string text_;
};

class LetGoOverTheEditor final : public Unknown<IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override
    {
        if (escape != FALSE) {
            return DRAGDROP_S_CANCEL;
        }
        return ++asked_ < 2 ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    int asked_ = 0;
};
#pragma GCC diagnostic pop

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
    // The main window's class, and OLE on the windows' thread, which the
    // application sets up at start.
    Win32EditorUser()
        : oleEntered_(SUCCEEDED(OleInitialize(nullptr)))
    {
        platform::win32::registerMainWindowClass(L"TavloEditorContract");
    }
    ~Win32EditorUser() override
    {
        if (oleEntered_) {
            OleUninitialize();
        }
    }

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

    void compose(std::u16string_view preedit) override
    {
        if (inputMethod()) {
            EXPECT_TRUE(win32test::TestInputMethod::compose(control_, preedit)) << "the input method composed nothing";
            pump();
        }
    }

    void commit(std::u16string_view text) override
    {
        // The composition holds the text to commit, then ends.
        if (inputMethod()) {
            EXPECT_TRUE(win32test::TestInputMethod::compose(control_, text) &&
                        win32test::TestInputMethod::complete(control_))
                << "the input method committed nothing";
            pump();
        }
    }

    void cancelComposition() override
    {
        if (inputMethod()) {
            EXPECT_TRUE(win32test::TestInputMethod::cancel(control_)) << "the input method cancelled nothing";
            pump();
        }
    }

    // The editor composes in the input method's own window, which shows the
    // context's composition string.
    std::u16string preedit() const override { return win32test::TestInputMethod::composition(control_); }

    // The mouse's messages to the control under it: the button pressed on
    // the selection's first character, moves with it held, and let go at
    // the place of `to`, in the middle of its line.
    void dragSelection(std::size_t to, bool copying) override
    {
        const std::u16string text = controlText(control_);
        const auto first = static_cast<DWORD>(positionOf(text, selection().first));
        const POINT before = pointOf(first);
        const POINT after = pointOf(first + 1);
        const LPARAM press = MAKELPARAM((before.x + after.x) / 2, before.y);
        const POINT target = pointOf(static_cast<DWORD>(positionOf(text, to)));
        const WPARAM held = copying ? MK_CONTROL : 0;
        PostMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON | held, press);
        PostMessageW(control_, WM_MOUSEMOVE, MK_LBUTTON | held,
                     MAKELPARAM((before.x + after.x) / 2, before.y + GetSystemMetrics(SM_CYDRAG) + 1));
        PostMessageW(control_, WM_MOUSEMOVE, MK_LBUTTON | held, MAKELPARAM(target.x, target.y));
        PostMessageW(control_, WM_LBUTTONUP, held, MAKELPARAM(target.x, target.y));
        pump();
    }

    // Another program's drag, which the system runs from the mouse's place
    // over the editor until the program lets go.
    void dropForeignText(std::u16string_view text, std::size_t at) override
    {
        POINT target = pointOf(static_cast<DWORD>(positionOf(controlText(control_), at)));
        ClientToScreen(control_, &target);
        ASSERT_TRUE(SetCursorPos(target.x, target.y) != FALSE) << "the mouse could not be put over the editor";
        DraggedText dragged(text);
        LetGoOverTheEditor source;
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT done = DoDragDrop(&dragged, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
        EXPECT_TRUE(done == DRAGDROP_S_DROP) << "the system's drag did not end in a drop: " << done;
        dropTaken_ = effect != DROPEFFECT_NONE;
        pump();
    }

    std::optional<bool> lastDropTaken() const override { return dropTaken_; }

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
    // A few pixels into the line of the control's position, where the
    // caret stands before its character.
    POINT pointOf(DWORD position) const
    {
        const LRESULT place = SendMessageW(control_, EM_POSFROMCHAR, position, 0);
        if (place != -1 || position == 0) {
            return {static_cast<short>(LOWORD(place)), static_cast<short>(HIWORD(place)) + kIntoLine};
        }
        // The control has no place for the end of its text: it is past the
        // last character, by that character's width.
        POINT last = pointOf(position - 1);
        const std::u16string text = controlText(control_);
        HDC dc = GetDC(control_);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control_, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.c_str()) + position - 1, 1, &size);
        SelectObject(dc, old);
        ReleaseDC(control_, dc);
        last.x += size.cx;
        return last;
    }
    static constexpr int kIntoLine = 4;

    // The tests' input method, installed when first needed; a failure says
    // that it could not be.
    bool inputMethod()
    {
        if (!inputMethod_) {
            inputMethod_.emplace();
        }
        EXPECT_TRUE(inputMethod_->active()) << "the tests' input method (tavlo_test_ime.dll) could not be installed";
        return inputMethod_->active();
    }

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

    bool oleEntered_;
    bool dropTaken_ = false;
    HWND control_ = nullptr;
    std::optional<win32test::TestInputMethod> inputMethod_;
};

}  // namespace

std::unique_ptr<EditorUser> makeEditorUser() { return std::make_unique<Win32EditorUser>(); }

}  // namespace tavlo::contract
