// The editor is the system's EDIT control with its window procedure replaced
// by one that sees every message first, as a view over the editor engine
// (editor/), which holds the bytes and decides every edit. Whatever edits —
// a key the shared key map names, a typed character, a paste, cut or undo by
// key, menu or message, an input method's commit, a replacement or a whole
// text sent from outside — becomes one engine call, never an edit of the
// control's own; the engine's change then goes into the control as one
// replacement of the lines it touched, and the control shows the engine's
// selection. The control keeps what it does well: moving the caret,
// selecting, scrolling and drawing. The control drags no text, so the editor
// does (editor_drop.h): a drag of the selection moves it (with Ctrl, copies
// it) where it is let go, one engine call, as a drop from another program is
// one.
//
// The control holds each line as the engine shows it and each break as
// itself: CR LF as "\r\n", a bare LF as "\n", both of which it breaks lines
// at (Wine's control, and Windows' own from Windows 10 1809 on, once told
// to). Its lines are therefore the engine's lines, and a position in it is
// a line and a column for the engine.
//
// After every message that may have changed the view, once the control has
// finished with it, the engine hears of the control's selection and the
// listener of a changed view, so that the gutter follows.
#include "program_editor.h"

#include <imm.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "edit_commands.h"
#include "editor_clipboard.h"
#include "editor_drop.h"
#include "editor_model.h"
#include "key_map.h"
#include "wide_text.h"

namespace tavlo::platform::win32 {

namespace {

using editor::EditOutcome;
using editor::Key;
using editor::KeyEdit;
using editor::TextPosition;

// Windows 10 1809 and later break lines at a bare LF once an EDIT control
// is told so; earlier versions do not know the message and ignore it. The
// values are the system's (EM_SETEXTENDEDSTYLE is ECM_FIRST + 10, and
// ES_EX_ALLOWEOL_LF), which the headers of mingw-w64 lack.
constexpr UINT kEditControlMessages = 0x1500;
constexpr UINT kEmSetExtendedStyle = kEditControlMessages + 10;
constexpr LPARAM kExAllowEolLf = 0x0002;

constexpr LPARAM kResultFlags = GCS_RESULTSTR | GCS_RESULTREADSTR | GCS_RESULTCLAUSE | GCS_RESULTREADCLAUSE;
// The point of a context menu asked for from the keyboard.
constexpr LPARAM kNoPoint = -1;

bool keyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

editor::Modifiers heldModifiers()
{
    return {.shift = keyDown(VK_SHIFT), .control = keyDown(VK_CONTROL), .alt = keyDown(VK_MENU)};
}

LPARAM textParam(const std::u16string& text) { return reinterpret_cast<LPARAM>(text.c_str()); }

std::u16string_view textOf(LPARAM text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text);
    return units != nullptr ? std::u16string_view(units) : std::u16string_view();
}

// The keys the key map names, by their virtual-key codes.
constexpr std::pair<WPARAM, Key> kKeys[] = {
    {VK_RETURN, Key::Return}, {VK_BACK, Key::Backspace}, {VK_DELETE, Key::Delete}, {VK_INSERT, Key::Insert},
    {VK_TAB, Key::Tab}, {'A', Key::A}, {'C', Key::C}, {'V', Key::V}, {'X', Key::X}, {'Y', Key::Y}, {'Z', Key::Z},
};

Key keyOf(WPARAM virtualKey)
{
    const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                     [virtualKey](const auto& key) { return key.first == virtualKey; });
    return found != std::end(kKeys) ? found->second : Key::Other;
}

// Messages after which the text, the selection or the view may differ:
// everything that types, pastes, deletes, undoes, scrolls, moves the caret,
// resizes or sets the font. Queries and painting are left out, so that
// reading the editor never calls back its listener.
constexpr UINT kMayChangeTextOrView[] = {
    // Keys, characters and input methods.
    WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_CHAR, WM_UNICHAR, WM_IME_CHAR, WM_IME_COMPOSITION,
    WM_IME_ENDCOMPOSITION,
    // Edits and selections by message.
    WM_PASTE, WM_CUT, WM_CLEAR, WM_UNDO, EM_UNDO, EM_REPLACESEL, WM_SETTEXT, EM_SETSEL,
    // Scrolling and the control's area.
    EM_SCROLL, EM_LINESCROLL, EM_SCROLLCARET, EM_SETRECT, EM_SETRECTNP, EM_SETMARGINS, WM_VSCROLL, WM_HSCROLL,
    WM_MOUSEWHEEL, WM_SIZE, WM_WINDOWPOSCHANGED, WM_SETFONT,
    // The mouse, its timer while a drag selects past the edge, and the menu.
    WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_MOUSEMOVE, WM_MBUTTONDOWN, WM_NCLBUTTONDOWN,
    WM_NCLBUTTONDBLCLK, WM_TIMER, WM_CONTEXTMENU,
};

bool mayChangeTextOrView(UINT message)
{
    return std::find(std::begin(kMayChangeTextOrView), std::end(kMayChangeTextOrView), message) !=
           std::end(kMayChangeTextOrView);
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

// The editor's context menu, in place of the control's, which would offer
// Undo from the control's own history: each item is one of the engine's
// edits, offered as the engine says and carried out as its key would be. An
// item without a label is a separator.
struct MenuItem {
    KeyEdit edit;
    const char* label;
};
constexpr MenuItem kMenu[] = {
    {KeyEdit::Undo, "元に戻す(&U)"},
    {KeyEdit::Redo, "やり直し(&R)"},
    {KeyEdit::None, nullptr},
    {KeyEdit::Cut, "切り取り(&T)"},
    {KeyEdit::Copy, "コピー(&C)"},
    {KeyEdit::Paste, "貼り付け(&P)"},
    {KeyEdit::DeleteSelection, "削除(&D)"},
    {KeyEdit::None, nullptr},
    {KeyEdit::SelectAll, "すべて選択(&A)"},
};

// The control's state beyond its own, alive as long as the control is.
class EditorSession final : public DropHandler {
public:
    EditorSession(HWND window, int byteLimit, const std::function<void()>& listener)
        : window_(window), model_(static_cast<std::size_t>(byteLimit)), clipboard_(window), listener_(listener)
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

    bool setBytes(std::string_view bytes)
    {
        // One notification, after everything is in place.
        ++depth_;
        const bool whole = model_.setBytes(bytes);
        showWholeText();
        pass(EM_SCROLLCARET, 0, 0);
        checkView(true);
        --depth_;
        return whole;
    }

    EditorView view() const
    {
        const auto first = static_cast<int>(SendMessageW(window_, EM_GETFIRSTVISIBLELINE, 0, 0));
        RECT area{};
        SendMessageW(window_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        const int height = area.bottom - area.top;
        return {first, height > 0 ? height / pitch_ : 0};
    }

    // Notifications come from inside a message the editor is still
    // handling, which checks the view itself once it is done. The control
    // changed its text by itself, past every message the editor takes over:
    // the engine's text is put back once it is done.
    void notified(bool changedText)
    {
        foreignChange_ = foreignChange_ || (changedText && !showing_);
        if (depth_ == 0) {
            afterward();
        }
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void afterward();

    LRESULT pass(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return CallWindowProcW(previous_, window_, message, wParam, lParam);
    }

    TextPosition positionOf(DWORD controlPosition);
    DWORD controlPositionOf(TextPosition position);
    void takeSelection(std::optional<bool> caretAtStart = std::nullopt);
    void showEdit(EditOutcome outcome);
    void showSelection();
    void showWholeText();

    // Every edit acts on the control's selection as the engine knows it.
    void run(KeyEdit edit)
    {
        takeSelection();
        showEdit(editor::carryOut(model_, edit, clipboard_));
    }
    void type(char32_t codePoint)
    {
        takeSelection();
        showEdit(characters_.type(model_, codePoint));
    }
    void contextMenu(LPARAM at);
    LRESULT composition(WPARAM wParam, LPARAM lParam);
    std::u16string compositionResult();
    void placeComposition();

    // Drags within the editor and drops from other programs (editor_drop.h).
    void over(POINT point) override;
    void left() override;
    bool dropped(POINT point, const editor::Carried& text) override;
    void moved(POINT point, bool copying) override;

    void checkView(bool always);
    HFONT font() const;
    int measurePitch() const;

    HWND window_;
    WNDPROC previous_ = nullptr;
    editor::EditorModel model_;
    SystemClipboard clipboard_;
    editor::KeyCharacters characters_;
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
    ++session->depth_;
    const LRESULT result = session->handle(message, wParam, lParam);
    // Still counted as inside, so that the messages sent meanwhile, and any
    // the listener sends, do not start this again.
    if (session->depth_ == 1 && mayChangeTextOrView(message)) {
        session->afterward();
    } else if (session->depth_ > 1 && scrollsInsideAnother(message)) {
        session->checkView(false);
    }
    --session->depth_;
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
    // Shift+Tab is taken and moves nothing: the main window has no other
    // control to take the focus, and a dialog's manager would move it
    // before the editor saw the key.
    case WM_KEYDOWN: {
        const KeyEdit edit = editor::keyEdit(keyOf(wParam), heldModifiers());
        if (edit != KeyEdit::None) {
            run(edit);
        }
        keyTaken_ =
            edit != KeyEdit::None || SendMessageW(GetParent(window_), kUnusedKeyMessage, wParam, lParam) != 0;
        return keyTaken_ ? 0 : pass(message, wParam, lParam);
    }
    // The character a key down makes comes before its key up; a character
    // after that is someone else's.
    case WM_KEYUP:
        keyTaken_ = false;
        return pass(message, wParam, lParam);
    // The character of a key the key map took (Enter's CR, Tab's tab,
    // Ctrl+Z's 0x1A, ...) types nothing, nor does one held with Ctrl.
    case WM_CHAR:
        if (!std::exchange(keyTaken_, false) && editor::keyTypes(heldModifiers())) {
            type(static_cast<char16_t>(wParam));
        }
        return 0;
    case WM_IME_CHAR:
        type(static_cast<char16_t>(wParam));
        return 0;
    case WM_UNICHAR:
        if (wParam == UNICODE_NOCHAR) {
            return TRUE;
        }
        type(static_cast<char32_t>(wParam));
        return FALSE;
    // Alt+Backspace, the control's old key for its own undo, which would
    // act behind the engine's back; keys with Alt are the menu's.
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
        return wParam == VK_BACK || wParam == u'\b' ? 0 : pass(message, wParam, lParam);
    case WM_PASTE:
        run(KeyEdit::Paste);
        return 0;
    case WM_COPY:
        run(KeyEdit::Copy);
        return 0;
    case WM_CUT:
        run(KeyEdit::Cut);
        return 0;
    case WM_CLEAR:
        run(KeyEdit::DeleteSelection);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        run(KeyEdit::Undo);
        return TRUE;
    case EM_CANUNDO:
        return model_.canUndo() ? TRUE : FALSE;
    case WM_CONTEXTMENU:
        contextMenu(lParam);
        return 0;
    // Another program's replacement is typed text: it goes in whole or not
    // at all. A whole new text is taken as the bytes it stands for.
    case EM_REPLACESEL:
        takeSelection();
        showEdit(model_.insertTyped(textOf(lParam)));
        return 0;
    case WM_SETTEXT:
        if (!model_.setText(textOf(lParam))) {
            return FALSE;
        }
        showWholeText();
        return TRUE;
    // Another program's selection has its caret at the second position.
    case EM_SETSEL: {
        const LRESULT result = pass(message, wParam, lParam);
        takeSelection(static_cast<DWORD>(lParam) < static_cast<DWORD>(wParam));
        return result;
    }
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
    if (std::exchange(foreignChange_, false)) {
        showWholeText();
    } else {
        takeSelection();
    }
    checkView(std::exchange(viewAlways_, false));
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
// caret. Told after every message that may move either, the engine keeps the
// anchor it knows, and so the direction the user selects in; a selection
// another program sets says where its caret is.
void EditorSession::takeSelection(std::optional<bool> caretAtStart)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const TextPosition from = positionOf(start);
    const TextPosition to = positionOf(end);
    if (caretAtStart) {
        model_.select(*caretAtStart ? editor::TextSelection{to, from} : editor::TextSelection{from, to});
    } else {
        model_.selectEnds(from, to);
    }
}

// The lines the engine replaced go into the control as one replacement,
// which the control keeps no undo step for; the caret's line then comes
// into view. A change that leaves the text as it was scrolls nothing.
void EditorSession::showEdit(EditOutcome outcome)
{
    if (const std::optional<editor::ShownChange> change = model_.takeShownChange()) {
        const DWORD from = controlPositionOf({change->firstLine, 0});
        const auto lastStart =
            SendMessageW(window_, EM_LINEINDEX, change->firstLine + change->removedLines - 1, 0);
        const auto lastLength = SendMessageW(window_, EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0);
        const auto to = static_cast<DWORD>(std::max<LRESULT>(lastStart + lastLength, 0));
        const std::u16string text =
            editor::withTheirBreaks(model_.lines().subspan(change->firstLine, change->insertedLines));
        const bool saved = std::exchange(showing_, true);
        pass(EM_SETSEL, from, static_cast<LPARAM>(to));
        pass(EM_REPLACESEL, FALSE, textParam(text));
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

// The control puts its caret at the second position it is given.
void EditorSession::showSelection()
{
    pass(EM_SETSEL, controlPositionOf(model_.selection().anchor),
         static_cast<LPARAM>(controlPositionOf(model_.selection().caret)));
}

void EditorSession::showWholeText()
{
    model_.takeShownChange();
    const std::u16string text = editor::withTheirBreaks(model_.lines());
    const bool saved = std::exchange(showing_, true);
    pass(WM_SETTEXT, 0, textParam(text));
    showing_ = saved;
    showSelection();
}

// A menu asked for from the keyboard (Shift+F10, the menu key) opens at the
// caret.
void EditorSession::contextMenu(LPARAM at)
{
    // The keys after the menu are the editor's, as a user who right-clicked
    // into it expects.
    SetFocus(window_);
    takeSelection();
    HMENU menu = CreatePopupMenu();
    const bool pastable = clipboard_.holdsText();
    for (std::size_t i = 0; i < std::size(kMenu); ++i) {
        if (kMenu[i].label == nullptr) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const UINT state = editor::offers(model_, kMenu[i].edit, pastable) ? MF_ENABLED : MF_GRAYED;
        AppendMenuW(menu, MF_STRING | state, i + 1, wideFromUtf8(kMenu[i].label).c_str());
    }
    POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    if (at == kNoPoint && GetCaretPos(&point) != FALSE) {
        ClientToScreen(window_, &point);
    }
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, point.x, point.y, 0,
                                      window_, nullptr);
    DestroyMenu(menu);
    if (chosen > 0) {
        run(kMenu[static_cast<std::size_t>(chosen) - 1].edit);
    }
}

LRESULT EditorSession::composition(WPARAM wParam, LPARAM lParam)
{
    placeComposition();
    if ((lParam & GCS_RESULTSTR) == 0) {
        return DefWindowProcW(window_, WM_IME_COMPOSITION, wParam, lParam);
    }
    // An empty result inserts nothing, and leaves a selection alone.
    const std::u16string result = compositionResult();
    if (!result.empty()) {
        takeSelection();
        showEdit(model_.commitComposition(result));
    }
    // The input method's window still hears of the change, but not of the
    // result, which the system would type again, one character at a time.
    return DefWindowProcW(window_, WM_IME_COMPOSITION, wParam, lParam & ~kResultFlags);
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
    LOGFONTW logFont{};
    if (GetObjectW(font(), sizeof logFont, &logFont) != 0) {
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

bool EditorSession::dropped(POINT point, const editor::Carried& text)
{
    // A drop comes from the system's drag, outside every message the editor
    // handles: it counts as inside one, so that the control's notices while
    // the drop is shown do not take its half-shown selection for the user's.
    ++depth_;
    const TextPosition target = positionOf(controlPositionAt(window_, point));
    takeSelection();
    const EditOutcome outcome = model_.drop(target, text, false);
    showEdit(outcome);
    SetFocus(window_);
    checkView(false);
    --depth_;
    return editor::changedText(outcome);
}

void EditorSession::moved(POINT point, bool copying)
{
    const TextPosition target = positionOf(controlPositionAt(window_, point));
    takeSelection();
    showEdit(copying ? model_.dropBytes(target, model_.copy().bytes) : model_.moveSelection(target));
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

// Without a font of its own the control uses the system font.
HFONT EditorSession::font() const
{
    auto font = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0));
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// The control's rows are as high as its font's characters.
int EditorSession::measurePitch() const
{
    HDC dc = GetDC(window_);
    const HGDIOBJ old = SelectObject(dc, font());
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
    new EditorSession(handle_, byteLimit, viewChanged_);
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
