// The editor is the system's EDIT control with its window procedure replaced
// by one that sees every message first. Whatever adds text — a typed key,
// Enter, a paste by key, menu or message, an input method's commit, a
// replacement sent from outside — is checked and inserted here, never by the
// control itself: a character CP932 cannot hold is refused, and nothing goes
// in that would take the text past its byte limit. The control keeps what
// it does well: moving, selecting, deleting, scrolling, drawing and undo.
//
// After every message that may have changed the text or the view, two
// things happen once the control has finished with it: the text is shown
// as its bytes read back (an edit can put a lone lead byte's placeholder
// before a character that completes a double-byte code), and the listener
// hears of a changed view, so that the gutter follows.
#include "program_editor.h"

#include <imm.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "editor_bytes.h"
#include "editor_clipboard.h"
#include "editor_text.h"

namespace tavlo::platform::win32 {

using editor::typedLines;

namespace {

// Windows 10 1809 and later break lines at a bare LF once an EDIT control
// is told so; earlier versions do not know the message and ignore it. The
// values are the system's (EM_SETEXTENDEDSTYLE is ECM_FIRST + 10, and
// ES_EX_ALLOWEOL_LF), which the headers of mingw-w64 lack.
constexpr UINT kEditControlMessages = 0x1500;
constexpr UINT kEmSetExtendedStyle = kEditControlMessages + 10;
constexpr LPARAM kExAllowEolLf = 0x0002;

// Keys whose characters the control takes for commands, not text.
constexpr char16_t kBackspace = 0x08;
constexpr char16_t kSelectAll = 0x01;  // Ctrl+A
constexpr char16_t kCopy = 0x03;       // Ctrl+C
constexpr char16_t kPaste = 0x16;      // Ctrl+V
constexpr char16_t kCut = 0x18;        // Ctrl+X
constexpr char16_t kUndo = 0x1A;       // Ctrl+Z
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kDelete = 0x7F;
constexpr char16_t kTab = u'\t';
constexpr std::u16string_view kEnter = u"\r\n";

constexpr WPARAM kLastBmpCharacter = 0xFFFF;
constexpr LPARAM kResultFlags = GCS_RESULTSTR | GCS_RESULTREADSTR | GCS_RESULTCLAUSE | GCS_RESULTREADCLAUSE;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool keyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

LPARAM textParam(const std::u16string& text) { return reinterpret_cast<LPARAM>(text.c_str()); }

std::u16string windowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) {
        return {};
    }
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// Messages after which the text or the view may differ: everything that
// types, pastes, deletes, undoes, scrolls, moves the caret, resizes or sets
// the font. Queries and painting are left out, so that reading the editor
// never calls back its listener.
bool mayChangeTextOrView(UINT message)
{
    switch (message) {
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_UNICHAR:
    case WM_IME_CHAR:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
    case WM_SETTEXT:
    case EM_SETSEL:
    case EM_SCROLL:
    case EM_LINESCROLL:
    case EM_SCROLLCARET:
    case EM_SETRECT:
    case EM_SETRECTNP:
    case EM_SETMARGINS:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_TIMER:
    case WM_CONTEXTMENU:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case WM_SETFONT:
        return true;
    default:
        return false;
    }
}

// A click or a drag on the control's own scroll bar runs the system's
// tracking loop inside the non-client mouse message, and the scrolls come
// as messages nested in it: the view is checked after each of them, so
// that the gutter follows the thumb while it moves, not only once the
// button is up.
bool scrollsInsideAnother(UINT message)
{
    return message == WM_VSCROLL || message == WM_HSCROLL || message == WM_MOUSEWHEEL;
}

struct Selection {
    std::size_t start = 0;
    std::size_t end = 0;

    bool empty() const { return start == end; }
};

// The control's state beyond its own, alive as long as the control is.
class EditorSession {
public:
    EditorSession(HWND window, int byteLimit, const std::function<void()>& listener)
        : window_(window), byteLimit_(static_cast<std::size_t>(byteLimit)), listener_(listener)
    {
    }

    void attach()
    {
        // The control's user data, not a window property: it is read for
        // every message, and Wine asks its server for each property.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorSession::procedure)));
        pitch_ = measurePitch();
    }

    static EditorSession* of(HWND window)
    {
        return window != nullptr ? reinterpret_cast<EditorSession*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
    }

    bool setBytes(std::string_view bytes);
    EditorView view() const;
    void notified();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void afterward();

    LRESULT pass(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return CallWindowProcW(previous_, window_, message, wParam, lParam);
    }

    Selection selection();
    bool fits(const Selection& replaced, std::size_t addedBytes);
    void replaceSelection(const std::u16string& text, bool canUndo);
    bool insert(const TypedLines& typed, bool canUndo = true);

    LRESULT character(WPARAM wParam, LPARAM lParam);
    void typeCharacter(char16_t c);
    bool keyCommand(WPARAM key);
    void paste();
    bool copy();
    void cut();
    LRESULT replaceFromOutside(WPARAM canUndo, LPARAM text);
    LRESULT setTextFromOutside(LPARAM text);
    LRESULT composition(WPARAM wParam, LPARAM lParam);
    std::u16string compositionResult();
    void placeComposition();

    void showAsItReads();
    void checkView(bool always);
    int measurePitch() const;

    HWND window_;
    WNDPROC previous_ = nullptr;
    std::size_t byteLimit_;
    const std::function<void()>& listener_;
    int pitch_ = 1;
    // How deep the messages being handled are nested; the work after a
    // message is done only for the outermost one.
    int depth_ = 0;
    // The text set now is the editor's own, not a replacement from outside.
    bool settingText_ = false;
    // Undo only goes back to a state that was shown as it read.
    bool undoing_ = false;
    bool viewAlways_ = false;
    // The low half of a surrogate pair whose high half was refused.
    bool skipLowSurrogate_ = false;
    EditorView lastView_{-1, -1};
};

}  // namespace

LRESULT CALLBACK EditorSession::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditorSession* session = of(window);
    if (session == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        const WNDPROC previous = session->previous_;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete session;
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
    return session->dispatch(message, wParam, lParam);
}

LRESULT EditorSession::dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    ++depth_;
    const LRESULT result = handle(message, wParam, lParam);
    // Still counted as inside, so that the messages sent meanwhile, and any
    // the listener sends, do not start this again.
    if (depth_ == 1 && mayChangeTextOrView(message)) {
        afterward();
    } else if (depth_ > 1 && scrollsInsideAnother(message)) {
        checkView(false);
    }
    --depth_;
    return result;
}

LRESULT EditorSession::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR:
        return character(wParam, lParam);
    case WM_IME_CHAR:
        typeCharacter(static_cast<char16_t>(wParam));
        return 0;
    case WM_UNICHAR:
        if (wParam == UNICODE_NOCHAR) {
            return TRUE;
        }
        if (wParam > kLastBmpCharacter) {
            // Nothing beyond the basic plane has a CP932 form.
            MessageBeep(MB_OK);
        } else {
            typeCharacter(static_cast<char16_t>(wParam));
        }
        return FALSE;
    case WM_KEYDOWN:
        return keyCommand(wParam) ? 0 : pass(message, wParam, lParam);
    case WM_PASTE:
        paste();
        return 0;
    case WM_COPY:
        copy();
        return 0;
    case WM_CUT:
        cut();
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        undoing_ = true;
        return pass(message, wParam, lParam);
    // Alt+Backspace, the control's old key for undo.
    case WM_SYSKEYDOWN:
        undoing_ = undoing_ || wParam == VK_BACK;
        return pass(message, wParam, lParam);
    case EM_REPLACESEL:
        return replaceFromOutside(wParam, lParam);
    case WM_SETTEXT:
        return settingText_ ? pass(message, wParam, lParam) : setTextFromOutside(lParam);
    // The editor composes in the input method's own window, next to the
    // caret, and takes the commit itself: the control, which would insert
    // the pre-edit text into the program as it changes, never sees it.
    case WM_IME_SETCONTEXT:
    case WM_IME_ENDCOMPOSITION:
        return DefWindowProcW(window_, message, wParam, lParam);
    case WM_IME_STARTCOMPOSITION:
        placeComposition();
        return DefWindowProcW(window_, message, wParam, lParam);
    case WM_IME_COMPOSITION:
        return composition(wParam, lParam);
    case WM_SETFONT: {
        const LRESULT result = pass(message, wParam, lParam);
        pitch_ = measurePitch();
        viewAlways_ = true;
        return result;
    }
    case WM_SIZE:
        viewAlways_ = true;
        return pass(message, wParam, lParam);
    default:
        return pass(message, wParam, lParam);
    }
}

void EditorSession::afterward()
{
    if (SendMessageW(window_, EM_GETMODIFY, 0, 0) != 0) {
        SendMessageW(window_, EM_SETMODIFY, FALSE, 0);
        if (!undoing_) {
            showAsItReads();
        }
    }
    undoing_ = false;
    checkView(viewAlways_);
    viewAlways_ = false;
}

Selection EditorSession::selection()
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {std::min(start, end), std::max(start, end)};
}

bool EditorSession::fits(const Selection& replaced, std::size_t addedBytes)
{
    const std::u16string text = windowText(window_);
    const std::u16string_view all(text);
    const std::size_t kept = byteCountOf(all.substr(0, replaced.start)) +
                             byteCountOf(all.substr(std::min(replaced.end, all.size())));
    return kept + addedBytes <= byteLimit_;
}

void EditorSession::replaceSelection(const std::u16string& text, bool canUndo)
{
    pass(EM_REPLACESEL, canUndo ? TRUE : FALSE, textParam(text));
    pass(EM_SCROLLCARET, 0, 0);
}

// Typed, composed or sent text goes in whole or not at all.
bool EditorSession::insert(const TypedLines& typed, bool canUndo)
{
    if (typed.refusedAny || !fits(selection(), byteLength(typed.lines))) {
        MessageBeep(MB_OK);
        return false;
    }
    replaceSelection(controlTextOf(typed.lines), canUndo);
    return true;
}

LRESULT EditorSession::character(WPARAM wParam, LPARAM lParam)
{
    const auto c = static_cast<char16_t>(wParam);
    switch (c) {
    case kBackspace:
        return pass(WM_CHAR, wParam, lParam);
    // Enter, and Ctrl+Enter, which types LF.
    case u'\r':
    case u'\n':
        insert(typedLines(kEnter));
        return 0;
    case kSelectAll:
        pass(EM_SETSEL, 0, -1);
        return 0;
    case kCopy:
        copy();
        return 0;
    case kPaste:
        paste();
        return 0;
    case kCut:
        cut();
        return 0;
    case kUndo:
        undoing_ = true;
        pass(WM_UNDO, 0, 0);
        return 0;
    default:
        typeCharacter(c);
        return 0;
    }
}

void EditorSession::typeCharacter(char16_t c)
{
    // A character beyond the basic plane comes as two halves; it is refused,
    // with one beep.
    if (isLowSurrogate(c)) {
        if (!skipLowSurrogate_) {
            MessageBeep(MB_OK);
        }
        skipLowSurrogate_ = false;
        return;
    }
    skipLowSurrogate_ = isHighSurrogate(c);
    if (skipLowSurrogate_) {
        MessageBeep(MB_OK);
        return;
    }
    // Other control keys type nothing, as in the control itself.
    if ((c < kFirstPrintable && c != kTab) || c == kDelete) {
        return;
    }
    insert(typedLines(std::u16string_view(&c, 1)));
}

// The keys the control would answer by pasting, copying or cutting itself,
// bypassing the messages.
bool EditorSession::keyCommand(WPARAM key)
{
    if (keyDown(VK_MENU)) {
        return false;
    }
    const bool shift = keyDown(VK_SHIFT);
    const bool control = keyDown(VK_CONTROL);
    if (key == VK_INSERT && shift && !control) {
        paste();
        return true;
    }
    if (key == VK_INSERT && control && !shift) {
        copy();
        return true;
    }
    if (key == VK_DELETE && shift && !control && !selection().empty()) {
        cut();
        return true;
    }
    return false;
}

// A paste that would pass the byte limit is refused whole; otherwise it
// leaves out only what CP932 cannot hold, with a beep.
void EditorSession::paste()
{
    const std::optional<TypedLines> pasted = pastedLines(window_);
    if (!pasted) {
        return;
    }
    const Selection replaced = selection();
    if (!fits(replaced, byteLength(pasted->lines))) {
        MessageBeep(MB_OK);
        return;
    }
    if (pasted->refusedAny) {
        MessageBeep(MB_OK);
    }
    // Pasting nothing over a selection removes it, unless what there was to
    // paste was all left out.
    const bool nothing = pasted->lines.size() == 1 && pasted->lines.front().text.empty();
    if (nothing && (pasted->refusedAny || replaced.empty())) {
        return;
    }
    replaceSelection(controlTextOf(pasted->lines), true);
}

bool EditorSession::copy()
{
    const Selection selected = selection();
    if (selected.empty()) {
        return false;
    }
    const std::u16string text = windowText(window_);
    const std::u16string_view part = std::u16string_view(text).substr(selected.start, selected.end - selected.start);
    return copyToClipboard(window_, bytesOf(part), withCrLfBreaks(part));
}

// Text that did not reach the clipboard stays where it is.
void EditorSession::cut()
{
    if (selection().empty()) {
        return;
    }
    if (!copy()) {
        MessageBeep(MB_OK);
        return;
    }
    pass(WM_CLEAR, 0, 0);
}

// Another program's replacement is typed text: it goes in whole or not at all.
LRESULT EditorSession::replaceFromOutside(WPARAM canUndo, LPARAM text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text);
    insert(typedLines(units != nullptr ? std::u16string_view(units) : std::u16string_view()), canUndo != FALSE);
    return 0;
}

// A whole new text from another program is taken as the bytes it stands
// for, when it has them all and they fit.
LRESULT EditorSession::setTextFromOutside(LPARAM text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text);
    const std::u16string_view given = units != nullptr ? std::u16string_view(units) : std::u16string_view();
    if (!holdsOnlyCp932(given) || byteCountOf(given) > byteLimit_) {
        return FALSE;
    }
    const std::u16string shown = controlTextOf(bytesOf(given));
    const bool saved = std::exchange(settingText_, true);
    const LRESULT result = pass(WM_SETTEXT, 0, textParam(shown));
    settingText_ = saved;
    return result;
}

LRESULT EditorSession::composition(WPARAM wParam, LPARAM lParam)
{
    if ((lParam & GCS_RESULTSTR) != 0) {
        // An empty result inserts nothing, and leaves a selection alone.
        const std::u16string result = compositionResult();
        if (!result.empty()) {
            insert(typedLines(result));
        }
        // The input method's window still hears of the change, but not of
        // the result, which the system would type again, one character at a
        // time.
        placeComposition();
        return DefWindowProcW(window_, WM_IME_COMPOSITION, wParam, lParam & ~kResultFlags);
    }
    placeComposition();
    return DefWindowProcW(window_, WM_IME_COMPOSITION, wParam, lParam);
}

std::u16string EditorSession::compositionResult()
{
    std::u16string result;
    HIMC context = ImmGetContext(window_);
    if (context == nullptr) {
        return result;
    }
    const LONG size = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    if (size > 0) {
        result.resize(static_cast<std::size_t>(size) / sizeof(char16_t));
        const LONG copied = ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(size));
        result.resize(copied > 0 ? static_cast<std::size_t>(copied) / sizeof(char16_t) : 0);
    }
    ImmReleaseContext(window_, context);
    return result;
}

// The input method's window stands at the caret, in the editor's font.
void EditorSession::placeComposition()
{
    HIMC context = ImmGetContext(window_);
    if (context == nullptr) {
        return;
    }
    COMPOSITIONFORM form{};
    form.dwStyle = CFS_POINT;
    if (GetCaretPos(&form.ptCurrentPos) != FALSE) {
        ImmSetCompositionWindow(context, &form);
    }
    auto font = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0));
    if (font == nullptr) {
        font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    LOGFONTW logFont{};
    if (GetObjectW(font, sizeof logFont, &logFont) != 0) {
        ImmSetCompositionFontW(context, &logFont);
    }
    ImmReleaseContext(window_, context);
}

// Only the part that reads differently is replaced, so the view stays; the
// caret keeps its place in the bytes. Such a change cannot be undone on its
// own, so the control forgets its undo step.
void EditorSession::showAsItReads()
{
    const std::u16string text = windowText(window_);
    const std::optional<std::u16string> read = asItReads(text);
    if (!read) {
        return;
    }
    const std::u16string_view shown(text);
    const std::u16string_view wanted(*read);
    const std::size_t caretBytes = byteCountOf(shown.substr(0, selection().end));
    std::size_t prefix = 0;
    while (prefix < shown.size() && prefix < wanted.size() && shown[prefix] == wanted[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (prefix + suffix < shown.size() && prefix + suffix < wanted.size() &&
           shown[shown.size() - 1 - suffix] == wanted[wanted.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::u16string replacement(wanted.substr(prefix, wanted.size() - prefix - suffix));

    pass(EM_SETSEL, prefix, static_cast<LPARAM>(shown.size() - suffix));
    pass(EM_REPLACESEL, FALSE, textParam(replacement));
    SendMessageW(window_, EM_EMPTYUNDOBUFFER, 0, 0);
    SendMessageW(window_, EM_SETMODIFY, FALSE, 0);
    const std::size_t caret = positionAtBytes(*read, caretBytes);
    pass(EM_SETSEL, caret, static_cast<LPARAM>(caret));
    pass(EM_SCROLLCARET, 0, 0);
}

bool EditorSession::setBytes(std::string_view bytes)
{
    const bool whole = bytes.size() <= byteLimit_;
    const std::u16string text = controlTextOf(bytes.substr(0, std::min(bytes.size(), byteLimit_)));
    // One notification, after everything is in place.
    ++depth_;
    settingText_ = true;
    SendMessageW(window_, WM_SETTEXT, 0, textParam(text));
    settingText_ = false;
    SendMessageW(window_, EM_EMPTYUNDOBUFFER, 0, 0);
    SendMessageW(window_, EM_SETMODIFY, FALSE, 0);
    SendMessageW(window_, EM_SETSEL, 0, 0);
    SendMessageW(window_, EM_SCROLLCARET, 0, 0);
    checkView(true);
    --depth_;
    return whole;
}

EditorView EditorSession::view() const
{
    const auto first = static_cast<int>(SendMessageW(window_, EM_GETFIRSTVISIBLELINE, 0, 0));
    RECT area{};
    SendMessageW(window_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    const int height = area.bottom - area.top;
    return {first, height > 0 ? height / pitch_ : 0};
}

// Notifications come from inside a message the editor is still handling,
// which checks the view itself once it is done.
void EditorSession::notified()
{
    if (depth_ == 0) {
        checkView(false);
    }
}

void EditorSession::checkView(bool always)
{
    const EditorView now = view();
    const bool changed =
        now.firstVisibleLine != lastView_.firstVisibleLine || now.fullyVisibleRows != lastView_.fullyVisibleRows;
    if (changed || always) {
        lastView_ = now;
        if (listener_) {
            listener_();
        }
    }
}

// The control's rows are as high as its font's characters; without a font
// of its own it uses the system font.
int EditorSession::measurePitch() const
{
    auto font = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0));
    if (font == nullptr) {
        font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    HDC dc = GetDC(window_);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    return metrics.tmHeight > 0 ? static_cast<int>(metrics.tmHeight) : 1;
}

ProgramEditor::ProgramEditor(HWND parent, int id, int byteLimit) : byteLimit_(byteLimit)
{
    // No border and no horizontal scroll bar: long lines scroll sideways
    // with the caret instead of wrapping.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                        ES_AUTOHSCROLL | ES_WANTRETURN;
    handle_ = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (handle_ == nullptr) {
        return;
    }
    // The control counts UTF-16 units, never more than the bytes they stand
    // for, so this limit never stops what the byte limit lets in.
    SendMessageW(handle_, EM_SETLIMITTEXT, static_cast<WPARAM>(byteLimit), 0);
    SendMessageW(handle_, kEmSetExtendedStyle, kExAllowEolLf, kExAllowEolLf);
    (new EditorSession(handle_, byteLimit, viewChanged_))->attach();
}

// The session goes with the control, which may already have gone with its
// parent.
ProgramEditor::~ProgramEditor()
{
    if (EditorSession::of(handle_) != nullptr) {
        DestroyWindow(handle_);
    }
}

std::string ProgramEditor::bytes() const { return bytesOf(windowText(handle_)); }

bool ProgramEditor::setBytes(std::string_view bytes)
{
    EditorSession* session = EditorSession::of(handle_);
    return session != nullptr && session->setBytes(bytes);
}

EditorView ProgramEditor::view() const
{
    const EditorSession* session = EditorSession::of(handle_);
    return session != nullptr ? session->view() : EditorView{0, 0};
}

void ProgramEditor::onViewChanged(std::function<void()> listener) { viewChanged_ = std::move(listener); }

void ProgramEditor::notified(int code)
{
    EditorSession* session = EditorSession::of(handle_);
    if (session != nullptr && (code == EN_CHANGE || code == EN_VSCROLL || code == EN_UPDATE)) {
        session->notified();
    }
}

}  // namespace tavlo::platform::win32
