// The editor is the system's EDIT control with its window procedure replaced
// by one that sees every message first, as a view over the editor engine
// (editor/editor_model.h), which holds the bytes and decides every edit.
// Whatever edits — a key the shared key map names, a typed character, a
// paste by key, menu or message, an input method's commit, undo, a
// replacement or a whole text sent from outside — becomes one engine call,
// never an edit of the control's own; the engine's change then goes into the
// control as one replacement of the lines it touched, and the control shows
// the engine's selection. The control keeps what it does well: moving the
// caret, selecting, scrolling and drawing. The control drags no text, so
// the editor does (editor_drop.h): a drag of the selection moves it (with
// Ctrl, copies it) where it is let go, one engine call, as a drop from
// another program is one.
//
// The control holds each line as the engine shows it and each break as
// itself: CR LF as "\r\n", a bare LF as "\n", both of which it breaks lines
// at (Wine's control, and Windows' own from Windows 10 1809 on, once told
// to). Its lines are therefore the engine's lines, and a position in it is
// a line and a column for the engine.
//
// After every message that may have changed the view, once the control has
// finished with it, the listener hears of a changed view, so that the
// gutter follows.
#include "program_editor.h"

#include <imm.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "cp932.h"
#include "editor_clipboard.h"
#include "editor_drop.h"
#include "editor_model.h"
#include "key_map.h"

namespace tavlo::platform::win32 {

namespace {

using editor::EditOutcome;
using editor::KeyEdit;
using editor::LineBreak;
using editor::TextPosition;

// Windows 10 1809 and later break lines at a bare LF once an EDIT control
// is told so; earlier versions do not know the message and ignore it. The
// values are the system's (EM_SETEXTENDEDSTYLE is ECM_FIRST + 10, and
// ES_EX_ALLOWEOL_LF), which the headers of mingw-w64 lack.
constexpr UINT kEditControlMessages = 0x1500;
constexpr UINT kEmSetExtendedStyle = kEditControlMessages + 10;
constexpr LPARAM kExAllowEolLf = 0x0002;

constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kDelete = 0x7F;
constexpr char16_t kTab = u'\t';

constexpr WPARAM kLastBmpCharacter = 0xFFFF;
constexpr LPARAM kResultFlags = GCS_RESULTSTR | GCS_RESULTREADSTR | GCS_RESULTCLAUSE | GCS_RESULTREADCLAUSE;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool keyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

LPARAM textParam(const std::u16string& text) { return reinterpret_cast<LPARAM>(text.c_str()); }

// The engine's lines [first, first + count) as the control holds them, the
// break after the last left out.
std::u16string controlTextOf(const editor::EditorModel& model, std::size_t first, std::size_t count)
{
    std::u16string text;
    for (std::size_t line = first; line < first + count && line < model.lineCount(); ++line) {
        if (line > first) {
            text += model.lineBreak(line - 1) == LineBreak::CrLf ? u"\r\n" : u"\n";
        }
        text += model.lineText(line);
    }
    return text;
}

// Plain text for other programs on Windows, which expect CR LF breaks.
std::u16string withCrLfBreaks(std::u16string_view text)
{
    std::u16string crLf;
    crLf.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'\n') {
            crLf += u'\r';
        }
        crLf += c;
    }
    return crLf;
}

// The key as the engine's key map names it.
editor::Key keyOf(WPARAM virtualKey)
{
    switch (virtualKey) {
    case VK_RETURN:
        return editor::Key::Return;
    case VK_BACK:
        return editor::Key::Backspace;
    case VK_DELETE:
        return editor::Key::Delete;
    case VK_INSERT:
        return editor::Key::Insert;
    case VK_TAB:
        return editor::Key::Tab;
    case 'A':
        return editor::Key::A;
    case 'C':
        return editor::Key::C;
    case 'V':
        return editor::Key::V;
    case 'X':
        return editor::Key::X;
    case 'Y':
        return editor::Key::Y;
    case 'Z':
        return editor::Key::Z;
    default:
        return editor::Key::Other;
    }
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

// The control's state beyond its own, alive as long as the control is.
class EditorSession final : public DropHandler {
public:
    EditorSession(HWND window, int byteLimit, const std::function<void()>& listener)
        : window_(window), model_(static_cast<std::size_t>(byteLimit)), listener_(listener)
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
        // Text dragged in from other programs, where the thread has OLE.
        acceptDrops(window_, *this);
    }

    static EditorSession* of(HWND window)
    {
        return window != nullptr ? reinterpret_cast<EditorSession*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
    }

    const editor::EditorModel& model() const { return model_; }
    bool setBytes(std::string_view bytes);
    EditorView view() const;
    void notified(bool changedText);

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void afterward();

    LRESULT pass(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return CallWindowProcW(previous_, window_, message, wParam, lParam);
    }

    // Positions in the control and in the engine.
    TextPosition positionOf(DWORD controlPosition);
    DWORD controlPositionOf(TextPosition position);
    // The engine's selection made the one the control shows, before an edit.
    void takeSelection();
    // Shows what the last engine call did: its change to the lines, the
    // selection it left, a beep where it refused.
    void showEdit(EditOutcome outcome);
    void showSelection();
    void showWholeText();

    bool keyDownEdit(WPARAM virtualKey);
    LRESULT character(WPARAM wParam);
    void typeCharacter(char16_t c);
    void paste();
    bool copy();
    void cut();
    LRESULT replaceFromOutside(LPARAM text);
    LRESULT setTextFromOutside(LPARAM text);
    LRESULT composition(WPARAM wParam, LPARAM lParam);
    std::u16string compositionResult();
    void placeComposition();

    // Drags within the editor and drops from other programs (editor_drop.h).
    void over(POINT point) override;
    void left() override;
    bool dropped(POINT point, const ClipboardText& text) override;
    void moved(POINT point, bool copying) override;

    void checkView(bool always);
    int measurePitch() const;

    HWND window_;
    WNDPROC previous_ = nullptr;
    editor::EditorModel model_;
    const std::function<void()>& listener_;
    int pitch_ = 1;
    // How deep the messages being handled are nested; the work after a
    // message is done only for the outermost one.
    int depth_ = 0;
    // Set while the control's text is changed to show the engine's.
    bool showing_ = false;
    // The control changed its own text; the engine's goes back in.
    bool foreignChange_ = false;
    // The key down was an edit of the key map's, so the character the
    // message loop made of it types nothing.
    bool keyTaken_ = false;
    bool viewAlways_ = false;
    // The low half of a surrogate pair whose high half was refused.
    bool skipLowSurrogate_ = false;
    SelectionDrag selectionDrag_;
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
        revokeDrops(window);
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
    if (selectionDrag_.handle(window_, message, wParam, lParam, *this)) {
        return 0;
    }
    switch (message) {
    // A key the editor has no use for goes to the main window, which may
    // take it (the zoom keys, F1); a key taken either way types nothing.
    case WM_KEYDOWN:
        keyTaken_ = keyDownEdit(wParam) || SendMessageW(GetParent(window_), kUnusedKeyMessage, wParam, lParam) != 0;
        return keyTaken_ ? 0 : pass(message, wParam, lParam);
    // The character a key down makes comes before its key up; a character
    // after that is someone else's.
    case WM_KEYUP:
        keyTaken_ = false;
        return pass(message, wParam, lParam);
    case WM_CHAR:
        return character(wParam);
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
    // Alt+Backspace, the control's old key for its own undo, which would
    // act behind the engine's back; keys with Alt are the menu's.
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
        return wParam == VK_BACK || wParam == u'\b' ? 0 : pass(message, wParam, lParam);
    case WM_PASTE:
        paste();
        return 0;
    case WM_COPY:
        copy();
        return 0;
    case WM_CUT:
        cut();
        return 0;
    case WM_CLEAR:
        takeSelection();
        showEdit(model_.deleteSelection());
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        showEdit(model_.undo());
        return TRUE;
    case EM_CANUNDO:
        return model_.canUndo() ? TRUE : FALSE;
    case EM_REPLACESEL:
        return replaceFromOutside(lParam);
    case WM_SETTEXT:
        return showing_ ? pass(message, wParam, lParam) : setTextFromOutside(lParam);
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
    if (foreignChange_) {
        foreignChange_ = false;
        showWholeText();
    }
    checkView(viewAlways_);
    viewAlways_ = false;
}

TextPosition EditorSession::positionOf(DWORD controlPosition)
{
    const auto line = SendMessageW(window_, EM_LINEFROMCHAR, controlPosition, 0);
    const auto start = SendMessageW(window_, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    const auto column = static_cast<LRESULT>(controlPosition) - start;
    return model_.clamped({static_cast<std::size_t>(std::max<LRESULT>(line, 0)),
                           static_cast<std::size_t>(std::max<LRESULT>(column, 0))});
}

DWORD EditorSession::controlPositionOf(TextPosition position)
{
    const auto start = SendMessageW(window_, EM_LINEINDEX, position.line, 0);
    return static_cast<DWORD>(std::max<LRESULT>(start, 0)) + static_cast<DWORD>(position.column);
}

// The control tells the two ends of its selection but not which holds the
// caret: the engine's own selection keeps its direction while it covers the
// same range, and any other is taken with the caret at its end.
void EditorSession::takeSelection()
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const TextPosition from = positionOf(std::min(start, end));
    const TextPosition to = positionOf(std::max(start, end));
    const editor::TextSelection& known = model_.selection();
    if (known.start() == from && known.end() == to) {
        return;
    }
    model_.select(editor::TextSelection{from, to});
}

// The lines the engine replaced go into the control as one replacement; the
// caret's line then comes into view. A change that leaves the text as it
// was scrolls nothing. The control keeps an undo step of its own only so
// that its context menu offers Undo while the engine has something to undo
// (the menu asks the control itself); the menu's Undo, like every other,
// comes here as WM_UNDO and is the engine's.
void EditorSession::showEdit(EditOutcome outcome)
{
    if (const std::optional<editor::ShownChange> change = model_.takeShownChange()) {
        const DWORD from = controlPositionOf({change->firstLine, 0});
        const auto lastStart =
            SendMessageW(window_, EM_LINEINDEX, change->firstLine + change->removedLines - 1, 0);
        const auto lastLength = SendMessageW(window_, EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0);
        const auto to = static_cast<DWORD>(std::max<LRESULT>(lastStart + lastLength, 0));
        const std::u16string text = controlTextOf(model_, change->firstLine, change->insertedLines);
        const bool saved = std::exchange(showing_, true);
        pass(EM_SETSEL, from, static_cast<LPARAM>(to));
        pass(EM_REPLACESEL, TRUE, textParam(text));
        if (!model_.canUndo()) {
            pass(EM_EMPTYUNDOBUFFER, 0, 0);
        }
        showing_ = saved;
        showSelection();
        pass(EM_SCROLLCARET, 0, 0);
    } else {
        showSelection();
    }
    if (editor::wantsBeep(outcome)) {
        MessageBeep(MB_OK);
    }
}

void EditorSession::showSelection()
{
    pass(EM_SETSEL, controlPositionOf(model_.selection().anchor),
         static_cast<LPARAM>(controlPositionOf(model_.selection().caret)));
}

void EditorSession::showWholeText()
{
    model_.takeShownChange();
    const std::u16string text = controlTextOf(model_, 0, model_.lineCount());
    const bool saved = std::exchange(showing_, true);
    SendMessageW(window_, WM_SETTEXT, 0, textParam(text));
    showing_ = saved;
    SendMessageW(window_, EM_EMPTYUNDOBUFFER, 0, 0);
    showSelection();
}

// The keys the key map names are the engine's, whatever the control would
// make of them; every other key (the caret's and the view's) is the
// control's.
bool EditorSession::keyDownEdit(WPARAM virtualKey)
{
    const KeyEdit edit = editor::keyEdit(
        keyOf(virtualKey), {.shift = keyDown(VK_SHIFT), .control = keyDown(VK_CONTROL), .alt = keyDown(VK_MENU)});
    switch (edit) {
    case KeyEdit::None:
        return false;
    case KeyEdit::Cut:
        cut();
        return true;
    case KeyEdit::Copy:
        copy();
        return true;
    case KeyEdit::Paste:
        paste();
        return true;
    // The main window has no other control to take the focus; a dialog's
    // manager would move it before the editor saw the key.
    case KeyEdit::FocusPrevious:
        return true;
    default:
        takeSelection();
        showEdit(editor::applyKeyEdit(model_, edit));
        return true;
    }
}

LRESULT EditorSession::character(WPARAM wParam)
{
    const auto c = static_cast<char16_t>(wParam);
    // The character of a key the key map took (Enter's CR, Tab's tab,
    // Ctrl+Z's 0x1A, ...) types nothing.
    if (std::exchange(keyTaken_, false)) {
        return 0;
    }
    typeCharacter(c);
    return 0;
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
    // Other control characters type nothing, as in the control itself.
    if ((c < kFirstPrintable && c != kTab) || c == kDelete) {
        return;
    }
    takeSelection();
    showEdit(model_.insertTyped(std::u16string_view(&c, 1)));
}

// The editor's own copy pastes its exact bytes; text from elsewhere is the
// engine's to filter.
void EditorSession::paste()
{
    const std::optional<ClipboardText> pasted = clipboardContent(window_);
    if (!pasted) {
        return;
    }
    takeSelection();
    showEdit(pasted->bytes ? model_.pasteBytes(*pasted->bytes) : model_.pasteText(pasted->text));
}

bool EditorSession::copy()
{
    takeSelection();
    if (model_.selection().empty()) {
        return false;
    }
    const editor::EditorClip clip = model_.copy();
    return copyToClipboard(window_, clip.bytes, withCrLfBreaks(clip.text));
}

// Text that did not reach the clipboard stays where it is.
void EditorSession::cut()
{
    takeSelection();
    if (model_.selection().empty()) {
        return;
    }
    if (!copy()) {
        MessageBeep(MB_OK);
        return;
    }
    showEdit(model_.deleteSelection());
}

// Another program's replacement is typed text: it goes in whole or not at all.
LRESULT EditorSession::replaceFromOutside(LPARAM text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text);
    takeSelection();
    showEdit(model_.insertTyped(units != nullptr ? std::u16string_view(units) : std::u16string_view()));
    return 0;
}

// A whole new text from another program is taken as the bytes it stands
// for, when it has them all and they fit.
LRESULT EditorSession::setTextFromOutside(LPARAM text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text);
    const std::u16string_view given = units != nullptr ? std::u16string_view(units) : std::u16string_view();
    std::string bytes;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::size_t before = bytes.size();
        cp932::appendEncoded(given.substr(i, 1), bytes);
        if (bytes.size() == before || bytes.size() > model_.byteLimit()) {
            return FALSE;
        }
    }
    model_.setBytes(bytes);
    showWholeText();
    return TRUE;
}

LRESULT EditorSession::composition(WPARAM wParam, LPARAM lParam)
{
    if ((lParam & GCS_RESULTSTR) != 0) {
        // An empty result inserts nothing, and leaves a selection alone.
        const std::u16string result = compositionResult();
        if (!result.empty()) {
            takeSelection();
            showEdit(model_.commitComposition(result));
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

// The caret stands where a drag would put the text, until the drop, or
// until it goes back to the selection, which the engine may not yet know.
void EditorSession::over(POINT point)
{
    const LRESULT place = pass(EM_POSFROMCHAR, controlPositionAt(window_, point), 0);
    SetCaretPos(static_cast<short>(LOWORD(place)), static_cast<short>(HIWORD(place)));
}

void EditorSession::left()
{
    takeSelection();
    showSelection();
}

bool EditorSession::dropped(POINT point, const ClipboardText& text)
{
    const TextPosition target = positionOf(controlPositionAt(window_, point));
    takeSelection();
    const EditOutcome outcome = text.bytes ? model_.dropBytes(target, *text.bytes) : model_.dropText(target, text.text);
    showEdit(outcome);
    SetFocus(window_);
    return editor::changedText(outcome);
}

void EditorSession::moved(POINT point, bool copying)
{
    const TextPosition target = positionOf(controlPositionAt(window_, point));
    takeSelection();
    showEdit(copying ? model_.dropBytes(target, model_.copy().bytes) : model_.moveSelection(target));
}

bool EditorSession::setBytes(std::string_view bytes)
{
    // One notification, after everything is in place.
    ++depth_;
    const bool whole = model_.setBytes(bytes);
    showWholeText();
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
void EditorSession::notified(bool changedText)
{
    // The control changed its text by itself, past every message the
    // editor takes over: the engine's text is put back once it is done.
    if (changedText && !showing_) {
        foreignChange_ = true;
    }
    if (depth_ == 0) {
        afterward();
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

std::string ProgramEditor::bytes() const
{
    const EditorSession* session = EditorSession::of(handle_);
    return session != nullptr ? session->model().bytes() : std::string();
}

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
        session->notified(code == EN_CHANGE);
    }
}

}  // namespace tavlo::platform::win32
