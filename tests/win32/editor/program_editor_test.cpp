// The Win32 program editor in this process, under Wine, driven by the
// messages a keyboard, an input method and the clipboard give a window:
// every byte that goes in comes out, typed and pasted text stays within what
// CP932 and the byte limit allow, both kinds of line break keep their kind,
// and the view the editor reports is the one the control shows.
#include "win32/program_editor.h"

#include <gtest/gtest.h>
#include <imm.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cp932.h"
#include "dialog_boxes.h"
#include "program_text.h"
#include "utf16.h"
#include "test_input_method.h"
#include "win32/editor_clipboard.h"

namespace tavlo::platform::win32 {
namespace {

using win32test::TestInputMethod;

constexpr int kEditorId = 1000;
constexpr int kEditorWidth = 300;
constexpr int kEditorHeight = 200;
constexpr unsigned kRandomSeed = 14;
constexpr int kRandomTexts = 40;
constexpr const wchar_t* kParentClass = L"TavloEditorTestParent";

std::string cp932Of(const char* utf8)
{
    return cp932::encode(text::toUtf16(utf8).value_or(u""));
}

std::u16string u16Of(const char* utf8) { return text::toUtf16(utf8).value_or(u""); }

// The parent is a plain top-level window that hands the editor its
// notifications, as the main window does.
LRESULT CALLBACK parentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kEditorId) {
        auto* editor = reinterpret_cast<ProgramEditor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (editor != nullptr) {
            editor->notified(HIWORD(wParam));
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerParentClass()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = parentProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kParentClass;
    RegisterClassW(&windowClass);
}

struct Selection {
    DWORD start = 0;
    DWORD end = 0;

    bool operator==(const Selection&) const = default;
};

// What a key's press gives the focused window once the message loop has
// translated it: the key down, the character if it types one, the key up.
struct Key {
    UINT virtualKey;
    wchar_t character;  // 0 for none
    bool shift = false;
    bool control = false;
};

constexpr Key kEnter{VK_RETURN, L'\r'};
constexpr Key kBackspace{VK_BACK, L'\b'};
constexpr Key kDelete{VK_DELETE, 0};
constexpr Key kShiftDelete{VK_DELETE, 0, true};
constexpr Key kCtrlA{'A', 0x01, false, true};
constexpr Key kCtrlC{'C', 0x03, false, true};
constexpr Key kCtrlV{'V', 0x16, false, true};
constexpr Key kCtrlX{'X', 0x18, false, true};
constexpr Key kCtrlZ{'Z', 0x1A, false, true};
constexpr Key kCtrlY{'Y', 0x19, false, true};
constexpr Key kShiftInsert{VK_INSERT, 0, true};
constexpr Key kCtrlInsert{VK_INSERT, 0, false, true};
constexpr Key kPageDown{VK_NEXT, 0};
constexpr Key kCtrlEnd{VK_END, 0, false, true};

// Public, so that the tables of ways to act can drive it.
class EditorTest : public ::testing::Test {
public:
    void SetUp() override
    {
        registerParentClass();
        parent = CreateWindowExW(0, kParentClass, L"editor test", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        editor = std::make_unique<ProgramEditor>(parent, kEditorId, kEditorTextLimit);
        ASSERT_NE(editor->handle(), nullptr);
        SetWindowLongPtrW(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editor.get()));
        editor->onViewChanged([this] { ++viewCalls; });
        ShowWindow(parent, SW_SHOW);
        MoveWindow(editor->handle(), 60, 10, kEditorWidth, kEditorHeight, TRUE);
        SetFocus(editor->handle());
        pump();
    }

    void TearDown() override
    {
        SetWindowLongPtrW(parent, GWLP_USERDATA, 0);
        editor.reset();
        DestroyWindow(parent);
    }

    HWND control() const { return editor->handle(); }

    static void pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            DispatchMessageW(&message);
        }
    }

    void post(UINT message, WPARAM wParam, LPARAM lParam = 1)
    {
        PostMessageW(control(), message, wParam, lParam);
        pump();
    }

    // The modifiers are held in the thread's key state while the messages
    // are handled, as the control reads them there.
    void press(const Key& key)
    {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_SHIFT] = key.shift ? 0x80 : 0;
        state[VK_CONTROL] = key.control ? 0x80 : 0;
        SetKeyboardState(state);
        PostMessageW(control(), WM_KEYDOWN, key.virtualKey, 1);
        if (key.character != 0) {
            PostMessageW(control(), WM_CHAR, key.character, 1);
        }
        PostMessageW(control(), WM_KEYUP, key.virtualKey, 0xC0000001);
        pump();
        state[VK_SHIFT] = 0;
        state[VK_CONTROL] = 0;
        SetKeyboardState(state);
    }

    // Characters no key code names come as VK_PACKET, as an on-screen
    // keyboard or SendInput gives them; Enter and Backspace as their keys.
    void type(std::u16string_view text)
    {
        for (const char16_t c : text) {
            if (c == u'\r') {
                press(kEnter);
            } else if (c == u'\b') {
                press(kBackspace);
            } else {
                press({VK_PACKET, static_cast<wchar_t>(c)});
            }
        }
    }

    void select(DWORD start, DWORD end) { SendMessageW(control(), EM_SETSEL, start, static_cast<LPARAM>(end)); }

    Selection selection() const
    {
        Selection s;
        SendMessageW(control(), EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
        return s;
    }

    std::u16string shown() const
    {
        std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(control())) + 1, u'\0');
        const int copied = GetWindowTextW(control(), reinterpret_cast<wchar_t*>(text.data()),
                                          static_cast<int>(text.size()));
        text.resize(static_cast<std::size_t>(std::max(copied, 0)));
        return text;
    }

    enum class ScrollBarPart { BelowThumb, ThumbToTheTop };

    // Presses the left button on a part of the vertical scroll bar, or on
    // the thumb and drags it to the top of its track, and releases it.
    void clickScrollBar(ScrollBarPart part)
    {
        SCROLLBARINFO bar{};
        bar.cbSize = sizeof bar;
        ASSERT_NE(GetScrollBarInfo(control(), OBJID_VSCROLL, &bar), FALSE);
        const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
        const int thumbTop = bar.rcScrollBar.top + bar.xyThumbTop;
        const int thumbBottom = bar.rcScrollBar.top + bar.xyThumbBottom;
        const bool drag = part == ScrollBarPart::ThumbToTheTop;
        const int y = drag ? (thumbTop + thumbBottom) / 2
                           : (thumbBottom + bar.rcScrollBar.bottom - bar.dxyLineButton) / 2;
        // The thumb's middle, once the thumb stands right below the arrow.
        const int top = bar.rcScrollBar.top + bar.dxyLineButton + (thumbBottom - thumbTop) / 2;
        POINT client{x, drag ? top : y};
        ScreenToClient(control(), &client);
        if (drag) {
            PostMessageW(control(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
        }
        PostMessageW(control(), WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
        SetCursorPos(x, y);
        SendMessageW(control(), WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(x, y));
        pump();
    }

    int lineCount() const { return static_cast<int>(SendMessageW(control(), EM_GETLINECOUNT, 0, 0)); }
    int caretLine() const
    {
        return static_cast<int>(SendMessageW(control(), EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
    }

    HWND parent = nullptr;
    std::unique_ptr<ProgramEditor> editor;
    int viewCalls = 0;
};

// The clipboard as other programs fill it and read it.
void setClipboardText(HWND owner, std::u16string_view text)
{
    ASSERT_TRUE(win32test::setClipboardText(owner, text));
}

std::optional<std::u16string> clipboardText(HWND owner)
{
    if (OpenClipboard(owner) == FALSE) {
        return std::nullopt;
    }
    std::optional<std::u16string> text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        text.emplace(static_cast<const char16_t*>(GlobalLock(block)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

bool clipboardHasBytes()
{
    return IsClipboardFormatAvailable(RegisterClipboardFormatW(kByteClipboardFormat)) != FALSE;
}

// Hard cases first, then every pair of bytes behind every lead, then random
// texts of any byte; each must come back exactly, with one control line per
// program line (a lone CR stays inside its line) and no undo step.
TEST_F(EditorTest, GivesBackEveryByteItWasGiven)
{
    std::vector<std::string> texts = {
        "",
        "a\r\nb",
        "a\nb",
        "a\rb",
        "a\r\r\nb",
        "\r\n\r\n\n\n\r",
        "\n",
        std::string("a\0b\0", 4),
        "\x80\xA0\xFD\xFE\xFF",
        "lead at the end \x81",
        "\x82",
        "\xB1\xB2\xDF half-width kana",
        // ED40 decodes but does not encode back to itself: two placeholders.
        "\xED\x40\xFA\x5C\x81\x7F\x85\x40",
        cp932Of("ＭＳ Ｐゴシック\r\nプログラム実行\n正常終了しました。\r\n①ⅰ㈱"),
        "mov a, 1\r\nend\n\x7F\x1F\x0C\x0B\x01\t \x5C\x7E\r",
    };
    std::string allBytes;
    for (int b = 0; b < 256; ++b) {
        allBytes += static_cast<char>(b);
    }
    texts.push_back(allBytes);
    for (int lead = 0x80; lead < 256; ++lead) {
        std::string pairs;
        for (int trail = 0; trail < 256; ++trail) {
            pairs += {static_cast<char>(lead), static_cast<char>(trail)};
        }
        texts.push_back(pairs);
    }
    std::mt19937 random(kRandomSeed);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> length(0, kEditorTextLimit);
    for (int i = 0; i < kRandomTexts; ++i) {
        std::string bytes(static_cast<std::size_t>(length(random)), '\0');
        for (char& b : bytes) {
            b = kind(random) == 0 ? (kind(random) < 2 ? '\r' : '\n') : static_cast<char>(anyByte(random));
        }
        texts.push_back(std::move(bytes));
    }
    texts.push_back(std::string(kEditorTextLimit - 2, 'x') + "\r\n");

    for (const std::string& bytes : texts) {
        ASSERT_TRUE(editor->setBytes(bytes));
        ASSERT_EQ(editor->bytes(), bytes);
        const std::u16string text = shown();
        EXPECT_EQ(lineCount(), std::count(bytes.begin(), bytes.end(), '\n') + 1);
        for (std::size_t i = 0; i < text.size(); ++i) {
            ASSERT_FALSE(text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) << "a lone CR at " << i;
        }
        EXPECT_EQ(SendMessageW(control(), EM_CANUNDO, 0, 0), FALSE);
    }
}

TEST_F(EditorTest, KeepsOnlyTheFirstBytesOfAnOverlongText)
{
    // The limit falls between the two bytes of a character: its lead byte
    // stays, shown as a placeholder.
    std::string bytes = "a";
    while (bytes.size() <= static_cast<std::size_t>(kEditorTextLimit)) {
        bytes += "\x82\xA0";
    }
    EXPECT_FALSE(editor->setBytes(bytes));
    EXPECT_EQ(editor->bytes(), bytes.substr(0, kEditorTextLimit));
    EXPECT_EQ(shown().back(), cp932::placeholderFor(0x82));
}

// Each case starts from its text with its selection, and types. A refused
// input leaves text, selection and caret as they were.
TEST_F(EditorTest, TypingGivesTheBytesItShowsAndNeverPassesTheLimit)
{
    const std::string nearlyFull(kEditorTextLimit - 1, 'a');
    // Half as many characters as bytes, so that the control's own limit,
    // which counts characters, is far away.
    std::string full = "a";
    while (full.size() < static_cast<std::size_t>(kEditorTextLimit) - 1) {
        full += "\x82\xA0";
    }
    full += "a";
    const struct Case {
        const char* name;
        std::string start;
        DWORD selectionStart;
        DWORD selectionEnd;
        std::u16string typed;
        std::string expected;  // empty: refused, nothing changes
    } kCases[] = {
        {"a program", "", 0, 0, u"loda 0003\rhalt\r", "loda 0003\r\nhalt\r\n"},
        {"tab", "", 0, 0, u"mov a,\t1", "mov a,\t1"},
        {"Enter before a bare LF keeps it", "a\nb", 1, 1, u"\r", "a\r\n\nb"},
        {"Enter after a lone CR", "a\rb", 2, 2, u"\r", "a\r\r\nb"},
        {"Backspace joins a CR LF break", "a\r\nb", 3, 3, u"\b", "ab"},
        {"Backspace joins a bare LF break", "a\nb\nc", 2, 2, u"\b", "ab\nc"},
        {"Backspace removes a placeholder's byte", "a\x80z", 2, 2, u"\b", "az"},
        {"Japanese", "", 0, 0, u16Of("日本語"), "\x93\xFA\x96\x7B\x8C\xEA"},
        {"half-width kana", "", 0, 0, u"\uFF71\uFF9F", "\xB1\xDF"},
        // Each reads back as another character, which is typed instead.
        {"yen sign, overline, em dash", "", 0, 0, u"\u00A5\u203E\u2014", "\\~\x81\x5C"},
        {"over a selection across a bare LF", "ab\ncd", 1, 4, u"x", "axd"},
        {"an emoji", "abc", 1, 2, u16Of("\U0001F600"), ""},
        {"a letter CP932 lacks", "abc", 1, 2, u"\u00E9", ""},
        {"a placeholder", "abc", 1, 2, u"\uF781", ""},
        {"control characters type nothing", "abc", 1, 2, u"\x07\x1B\x7F", ""},
        {"one byte to the limit", nearlyFull, kEditorTextLimit - 1, kEditorTextLimit - 1, u"b", nearlyFull + "b"},
        {"a byte past the limit", full, 3, 3, u"b", ""},
        {"a double-byte character one byte short", nearlyFull, 0, 0, u"\u3042", ""},
        {"Enter one byte short", nearlyFull, 0, 0, u"\r", ""},
        {"over a selection at the limit", full, 0, 1, u"b", "b" + full.substr(1)},
        {"a double-byte character over one selected byte", full, 0, 1, u"\u3042", ""},
        {"a double-byte character over three", full, 0, 2, u"\u3042", "\x82\xA0" + full.substr(3)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        editor->setBytes(c.start);
        select(c.selectionStart, c.selectionEnd);
        const Selection before = selection();
        type(c.typed);
        if (c.expected.empty()) {
            EXPECT_EQ(editor->bytes(), c.start);
            EXPECT_EQ(selection(), before);
        } else {
            EXPECT_EQ(editor->bytes(), c.expected);
        }
    }
}

// An edit that puts a lone lead byte before a character completing a code
// shows the character the bytes now read as, caret after it.
TEST_F(EditorTest, APlaceholderAnEditCompletesShowsWhatItsBytesNowRead)
{
    editor->setBytes("\x81 ");
    select(1, 1);
    type(u"@");
    EXPECT_EQ(editor->bytes(), "\x81@ ");
    EXPECT_EQ(shown(), u"\u3000 ");
    EXPECT_EQ(selection(), (Selection{1, 1}));

    editor->setBytes("\x81-@");
    select(2, 2);
    press(kBackspace);
    EXPECT_EQ(editor->bytes(), "\x81@");
    EXPECT_EQ(shown(), u"\u3000");
}

// Text from elsewhere keeps what CP932 holds, whichever way it is pasted;
// what would pass the limit is refused whole.
TEST_F(EditorTest, PastedTextKeepsWhatCp932HoldsAndNeverPassesTheLimit)
{
    const std::string roomForTwo(kEditorTextLimit - 2, 'a');
    const struct Case {
        const char* name;
        std::string start;
        DWORD selectionStart;
        DWORD selectionEnd;
        std::u16string pasted;
        std::string expected;
    } kCases[] = {
        {"every break becomes CR LF", "<>", 1, 1, u"x\ny\r\nz\rw", "<x\r\ny\r\nz\r\nw>"},
        {"an emoji is left out", "<>", 1, 1, u16Of("a\U0001F600b"), "<ab>"},
        {"a placeholder is left out", "<>", 1, 1, u"a\uF781b", "<ab>"},
        {"Japanese", "<>", 1, 1, u16Of("日本"), "<\x93\xFA\x96\x7B>"},
        {"over a selection", "<abc>", 1, 4, u"x", "<x>"},
        {"nothing over a selection removes it", "<abc>", 1, 4, u"", "<>"},
        {"only what was left out keeps the selection", "<abc>", 1, 4, u16Of("\U0001F600"), "<abc>"},
        {"just fits", roomForTwo, 0, 0, u"\r", "\r\n" + roomForTwo},
        {"past the limit", roomForTwo, 0, 0, u"b\n", roomForTwo},
        {"past the limit with a character left out", roomForTwo, 0, 0, u16Of("\U0001F600abc"), roomForTwo},
    };
    const struct Way {
        const char* name;
        std::function<void(EditorTest&)> paste;
    } kWays[] = {
        {"WM_PASTE", [](EditorTest& t) { t.post(WM_PASTE, 0, 0); }},
        {"Ctrl+V", [](EditorTest& t) { t.press(kCtrlV); }},
        {"Shift+Insert", [](EditorTest& t) { t.press(kShiftInsert); }},
        {"middle button", [](EditorTest& t) {
             t.post(WM_MBUTTONDOWN, MK_MBUTTON, 0);
             t.post(WM_MBUTTONUP, 0, 0);
         }},
    };
    for (const Way& way : kWays) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.name);
            editor->setBytes(c.start);
            select(c.selectionStart, c.selectionEnd);
            setClipboardText(parent, c.pasted);
            way.paste(*this);
            EXPECT_EQ(editor->bytes(), c.expected);
        }
    }
}

// What the editor copies or cuts carries its exact bytes to any editor,
// placeholders and bare LFs included; other programs get plain text with
// CR LF breaks.
TEST_F(EditorTest, CopyAndCutCarryEveryByteToAnEditor)
{
    const std::string kText = "a\x81\nb\x80\r\nc\rd";
    const struct Way {
        const char* name;
        Key key;
        bool removes;
    } kWays[] = {
        {"Ctrl+C", kCtrlC, false},
        {"Ctrl+Insert", kCtrlInsert, false},
        {"Ctrl+X", kCtrlX, true},
        {"Shift+Delete", kShiftDelete, true},
    };
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        editor->setBytes(kText);
        setClipboardText(parent, u"old");
        press(kCtrlA);
        press(way.key);
        EXPECT_EQ(clipboardText(parent), std::optional<std::u16string>(u"a\uF781\r\nb\uF780\r\nc\uF70Dd"));
        EXPECT_TRUE(clipboardHasBytes());
        EXPECT_EQ(editor->bytes(), way.removes ? "" : kText);
        press(kCtrlEnd);
        press(kCtrlV);
        EXPECT_EQ(editor->bytes(), way.removes ? kText : kText + kText);
    }
    // Nothing selected copies nothing.
    setClipboardText(parent, u"old");
    press(kCtrlC);
    press(kCtrlX);
    EXPECT_EQ(clipboardText(parent), std::optional<std::u16string>(u"old"));
}

// Another program's EM_REPLACESEL or WM_SETTEXT is text typed whole: it goes
// in with every break CR LF, or not at all.
TEST_F(EditorTest, TextSentFromOutsideGoesInWholeOrNotAtAll)
{
    const std::string full(kEditorTextLimit - 1, 'a');
    const struct Case {
        const char* name;
        UINT message;
        std::string start;
        std::u16string sent;
        std::string expected;
    } kCases[] = {
        {"replacement", EM_REPLACESEL, "<>", u"x\ny", "x\r\ny<>"},
        {"replacement with an emoji", EM_REPLACESEL, "<>", u16Of("x\U0001F600"), "<>"},
        {"replacement past the limit", EM_REPLACESEL, full, u"xy", full},
        {"new text", WM_SETTEXT, "<>", u"x\ny\r\nz\uF781", "x\ny\r\nz\x81"},
        {"new text with an emoji", WM_SETTEXT, "<>", u16Of("x\U0001F600"), "<>"},
        {"new text past the limit", WM_SETTEXT, "<>", std::u16string(kEditorTextLimit + 1, u'x'), "<>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        editor->setBytes(c.start);
        SendMessageW(control(), c.message, TRUE, reinterpret_cast<LPARAM>(c.sent.c_str()));
        EXPECT_EQ(editor->bytes(), c.expected);
    }
}

// Undo goes back to the text and the selection before the edit, every
// break kind and placeholder as it was, by key and by message; redo brings
// the edit back, as in the editors of the other systems.
TEST_F(EditorTest, UndoGoesBackToTheTextAndSelectionBeforeTheEditAndRedoBringsItBack)
{
    // Lines: l0 | LF l1 | CR LF (lone CR, z) | LF (lone lead byte, 80).
    const std::string kStart = "l0\nl1\r\n\rz\n\x81\x80";
    const struct Edit {
        const char* name;
        DWORD selectionStart;
        DWORD selectionEnd;
        std::function<void(EditorTest&)> act;
        std::string edited;
    } kEdits[] = {
        {"Enter before a bare LF", 2, 2, [](EditorTest& t) { t.press(kEnter); }, "l0\r\n\nl1\r\n\rz\n\x81\x80"},
        {"Backspace over a bare LF", 3, 3, [](EditorTest& t) { t.press(kBackspace); }, "l0l1\r\n\rz\n\x81\x80"},
        {"Delete of a CR LF", 5, 5, [](EditorTest& t) { t.press(kDelete); }, "l0\nl1\rz\n\x81\x80"},
        {"cut across both kinds", 1, 9, [](EditorTest& t) { t.press(kCtrlX); }, "l\n\x81\x80"},
        {"typing over a double-byte character", 10, 11, [](EditorTest& t) { t.type(u"w"); }, "l0\nl1\r\n\rz\nw"},
        {"pasting lines", 0, 0,
         [](EditorTest& t) {
             setClipboardText(t.parent, u"p\nq");
             t.press(kCtrlV);
         },
         "p\r\nql0\nl1\r\n\rz\n\x81\x80"},
    };
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        editor->setBytes(kStart);
        select(edit.selectionStart, edit.selectionEnd);
        const Selection before = selection();
        edit.act(*this);
        EXPECT_EQ(editor->bytes(), edit.edited);
        press(kCtrlZ);
        EXPECT_EQ(editor->bytes(), kStart);
        EXPECT_EQ(selection(), before);
        // Nothing older to undo.
        post(WM_UNDO, 0, 0);
        EXPECT_EQ(editor->bytes(), kStart);
        press(kCtrlY);
        EXPECT_EQ(editor->bytes(), edit.edited);
    }
}

constexpr Key kShiftLeft{VK_LEFT, 0, true};
constexpr Key kShiftRight{VK_RIGHT, 0, true};

// Undo gives back the selection the edit started from with its caret where
// it was, at whichever end the user or another program put it: the next
// Shift+arrow moves that end.
TEST_F(EditorTest, UndoGivesBackTheSelectionWithItsCaretWhereItWas)
{
    const struct Case {
        const char* name;
        std::function<void(EditorTest&)> selectTwo;
        Key next;
        Selection expected;
    } kCases[] = {
        {"selected backward by keys",
         [](EditorTest& t) {
             t.select(4, 4);
             t.press(kShiftLeft);
             t.press(kShiftLeft);
         },
         kShiftLeft, {1, 4}},
        {"selected forward by keys",
         [](EditorTest& t) {
             t.select(2, 2);
             t.press(kShiftRight);
             t.press(kShiftRight);
         },
         kShiftRight, {2, 5}},
        {"selected backward by another program", [](EditorTest& t) { t.select(4, 2); }, kShiftLeft, {1, 4}},
        {"selected forward by another program", [](EditorTest& t) { t.select(2, 4); }, kShiftLeft, {2, 3}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        editor->setBytes("abcdef");
        c.selectTwo(*this);
        ASSERT_EQ(selection(), (Selection{2, 4}));
        type(u"x");
        ASSERT_EQ(editor->bytes(), "abxef");
        press(kCtrlZ);
        ASSERT_EQ(editor->bytes(), "abcdef");
        ASSERT_EQ(selection(), (Selection{2, 4}));
        press(c.next);
        EXPECT_EQ(selection(), c.expected);
    }
}

// The keys that gave other bytes on other systems give what the shared key
// map says, as the message loop delivers them (a key down, then the
// character it translates to, which types nothing here).
TEST_F(EditorTest, KeysGiveTheBytesEveryBackendGives)
{
    const struct Case {
        const char* name;
        const char* bytes;
        DWORD caret;
        Key key;
        const char* after;
    } kCases[] = {
        {"Ctrl+Enter", "ab", 1, {VK_RETURN, L'\n', false, true}, "a\r\nb"},
        {"Ctrl+Backspace", "abc def", 7, {VK_BACK, 0x7F, false, true}, "abc "},
        {"Ctrl+Delete at the start", "abc def", 0, {VK_DELETE, 0, false, true}, "def"},
        {"Tab", "ab", 1, {VK_TAB, L'\t'}, "a\tb"},
        {"Shift+Tab", "ab", 1, {VK_TAB, L'\t', true}, "ab"},
        // The system makes a space of these; with Ctrl, a key types nothing.
        {"Ctrl+Space", "ab", 1, {VK_SPACE, L' ', false, true}, "ab"},
        {"Ctrl+Shift+Space", "ab", 1, {VK_SPACE, L' ', true, true}, "ab"},
        {"Enter then a letter", "ab", 1, kEnter, "a\r\nb"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        editor->setBytes(c.bytes);
        select(c.caret, c.caret);
        press(c.key);
        EXPECT_EQ(editor->bytes(), c.after);
    }
    // A key after one the map took still types, and so does a character
    // another program sends after a key that types nothing.
    type(u"x");
    EXPECT_EQ(editor->bytes(), "a\r\nxb");
    press(kDelete);
    post(WM_CHAR, L'q');
    EXPECT_EQ(editor->bytes(), "a\r\nxq");
}

// The editor's own copy of a lone lead byte pasted before a letter shows
// the character the two bytes now read as, and undo shows the text and the
// selection as they were.
TEST_F(EditorTest, APastedLeadByteShowsWhatTheBytesReadAndUndoesWhole)
{
    editor->setBytes(" b");
    select(0, 1);
    ASSERT_TRUE(SystemClipboard(parent).put({"\x9F", u"\uF79F"}));
    press(kCtrlV);
    EXPECT_EQ(editor->bytes(), "\x9F" "b");
    EXPECT_EQ(shown(), cp932::decode("\x9F" "b"));
    press(kCtrlZ);
    EXPECT_EQ(editor->bytes(), " b");
    EXPECT_EQ(shown(), u" b");
    EXPECT_EQ(selection(), (Selection{0, 1}));
}

// The control's context menu, answered from a thread timer, which fires
// inside the menu's own loop: what its Undo and Redo items offered, and
// whether the answer chose Undo (with the keys a user would press) or closed
// the menu.
struct MenuAnswer {
    bool seen = false;
    bool undoOffered = false;
    bool redoOffered = false;
    int ticks = 0;
};
MenuAnswer* menuAnswer = nullptr;
constexpr int kMenuPatienceTicks = 3000;

bool offered(HMENU menu, UINT position)
{
    return (GetMenuState(menu, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0;
}

void CALLBACK answerMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND menuWindow = FindWindowW(L"#32768", nullptr);
    if (menuWindow == nullptr || IsWindowVisible(menuWindow) == FALSE) {
        // A menu that never comes fails the test instead of hanging it.
        if (++menuAnswer->ticks > kMenuPatienceTicks) {
            KillTimer(nullptr, timer);
        }
        return;
    }
    KillTimer(nullptr, timer);
    auto* menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    menuAnswer->seen = true;
    menuAnswer->undoOffered = offered(menu, 0);
    menuAnswer->redoOffered = offered(menu, 1);
    if (menuAnswer->undoOffered) {
        PostMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
    } else {
        EndMenu();
    }
}

// The context menu offers Undo and Redo as the engine's history has them,
// whatever the control's own holds, and its Undo is the engine's, selection
// and all.
TEST_F(EditorTest, TheContextMenuOffersTheEnginesHistory)
{
    const auto openMenu = [this] {
        MenuAnswer answer;
        menuAnswer = &answer;
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, answerMenu);
        POINT at{4, 4};
        ClientToScreen(control(), &at);
        SendMessageW(control(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control()), MAKELPARAM(at.x, at.y));
        pump();
        KillTimer(nullptr, timer);
        menuAnswer = nullptr;
        return answer;
    };
    const struct Case {
        const char* name;
        std::function<void(EditorTest&)> then;
        bool redo;
    } kCases[] = {
        {"after an edit", [](EditorTest&) {}, false},
        {"after a second edit undone",
         [](EditorTest& t) {
             t.type(u"y");
             t.press(kCtrlZ);
         },
         true},
        // Wine's control pastes by itself on Ctrl+Shift+Insert, a key the
        // editor leaves to it; the engine's text goes back in, its history
        // kept.
        {"after the engine's text was put back",
         [](EditorTest& t) {
             setClipboardText(t.parent, u"QQ");
             t.press({VK_INSERT, 0, true, true});
         },
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        editor->setBytes("ab");
        select(0, 1);
        type(u"x");
        c.then(*this);
        ASSERT_EQ(editor->bytes(), "xb");
        const MenuAnswer first = openMenu();
        ASSERT_TRUE(first.seen);
        EXPECT_TRUE(first.undoOffered);
        EXPECT_EQ(first.redoOffered, c.redo);
        EXPECT_EQ(editor->bytes(), "ab");
        EXPECT_EQ(selection(), (Selection{0, 1}));
        const MenuAnswer second = openMenu();
        ASSERT_TRUE(second.seen);
        EXPECT_FALSE(second.undoOffered);
        EXPECT_TRUE(second.redoOffered);
        EXPECT_EQ(editor->bytes(), "ab");
    }
}

// Characters an input method sends, one by one or as the commit of a
// composition, take the typed path; a commit goes in whole or not at all.
TEST_F(EditorTest, InputMethodTextGoesInWholeOrNotAtAll)
{
    editor->setBytes("<>");
    select(1, 1);
    for (const char16_t c : u16Of("日本")) {
        post(WM_IME_CHAR, c);
    }
    post(WM_IME_CHAR, 0xD83D);
    post(WM_IME_CHAR, 0xDE00);
    post(WM_UNICHAR, 0x8A9E);  // 語
    post(WM_UNICHAR, 0x1F600);
    EXPECT_EQ(editor->bytes(), "<" + cp932Of("日本語") + ">");
    EXPECT_EQ(SendMessageW(control(), WM_UNICHAR, UNICODE_NOCHAR, 0), TRUE);

    std::string full;
    while (full.size() < static_cast<std::size_t>(kEditorTextLimit)) {
        full += "\x82\xA0";
    }
    editor->setBytes(full);
    post(WM_IME_CHAR, u'x');
    post(WM_UNICHAR, u'x');
    EXPECT_EQ(editor->bytes(), full);
}

// A commit from an input method replaces the selection whole, or is refused
// whole and changes nothing. The pre-edit text never enters the program, and
// the selection stays until a commit replaces it.
TEST_F(EditorTest, ACompositionCommitsWholeOrIsRefusedWhole)
{
    const TestInputMethod inputMethod;
    ASSERT_TRUE(inputMethod.active());
    // Nothing committed yet: a composition's messages leave text and
    // selection alone, the result's included.
    editor->setBytes("abc\r\nd");
    select(1, 5);
    post(WM_IME_STARTCOMPOSITION, 0, 0);
    post(WM_IME_COMPOSITION, 0x3042, GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
    post(WM_IME_COMPOSITION, 0x3042, GCS_RESULTSTR);
    post(WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ(editor->bytes(), "abc\r\nd");
    EXPECT_EQ(selection(), (Selection{1, 5}));

    std::string full;
    while (full.size() < static_cast<std::size_t>(kEditorTextLimit)) {
        full += "\x82\xA0";
    }
    const struct Case {
        const char* name;
        std::string start;
        DWORD selectionStart;
        DWORD selectionEnd;
        std::u16string committed;
        std::string expected;  // empty: refused, nothing changes
    } kCases[] = {
        {"over a selection across a break", "abc\r\nd", 1, 5, u16Of("日本語"), "a" + cp932Of("日本語") + "d"},
        {"read back as another character", "", 0, 0, u"\u00A5\u2014", "\\\x81\x5C"},
        {"with an emoji", "abc\r\nd", 1, 5, u16Of("日\U0001F600"), ""},
        {"kaomoji", "abc\r\nd", 1, 5, u16Of("(๑•̀ㅂ•́)و✧"), ""},
        {"with a placeholder", "abc", 1, 2, u"x\uF741", ""},
        {"past the limit over a character", full, 0, 1, u16Of("日本"), ""},
        {"up to the limit over a character", full, 0, 1, u16Of("日"), cp932Of("日") + full.substr(2)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        editor->setBytes(c.start);
        select(c.selectionStart, c.selectionEnd);
        const Selection before = selection();
        ASSERT_TRUE(TestInputMethod::commit(control(), c.committed));
        pump();
        if (c.expected.empty()) {
            EXPECT_EQ(editor->bytes(), c.start);
            EXPECT_EQ(selection(), before);
        } else {
            EXPECT_EQ(editor->bytes(), c.expected);
        }
    }

}

// The view is the control's: its first visible line, and the rows its
// formatting rectangle holds whole at the height its lines are drawn apart.
TEST_F(EditorTest, ReportsTheViewAfterEveryScrollEditResizeAndNewText)
{
    std::string lines;
    for (int i = 0; i < 61; ++i) {
        lines += "line " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
    }
    lines.pop_back();
    // An empty editor has its rows too.
    editor->setBytes("");
    EXPECT_EQ(editor->view().firstVisibleLine, 0);
    EXPECT_GT(editor->view().fullyVisibleRows, 2);
    viewCalls = 0;
    editor->setBytes(lines);
    EXPECT_EQ(viewCalls, 1);

    const auto measured = [this] {
        const auto second = SendMessageW(control(), EM_LINEINDEX, 1, 0);
        const auto top = static_cast<short>(HIWORD(SendMessageW(control(), EM_POSFROMCHAR, 0, 0)));
        const auto next =
            static_cast<short>(HIWORD(SendMessageW(control(), EM_POSFROMCHAR, static_cast<WPARAM>(second), 0)));
        RECT area{};
        SendMessageW(control(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        const int pitch = next - top;
        return EditorView{static_cast<int>(SendMessageW(control(), EM_GETFIRSTVISIBLELINE, 0, 0)),
                          pitch > 0 ? (area.bottom - area.top) / pitch : -1};
    };
    const auto expectView = [&](const char* what) {
        SCOPED_TRACE(what);
        const EditorView now = editor->view();
        const EditorView control = measured();
        EXPECT_EQ(now.firstVisibleLine, control.firstVisibleLine);
        EXPECT_EQ(now.fullyVisibleRows, control.fullyVisibleRows);
        EXPECT_GT(now.fullyVisibleRows, 2);
    };
    expectView("opened");
    EXPECT_EQ(editor->view().firstVisibleLine, 0);

    const struct Step {
        const char* name;
        std::function<void(EditorTest&)> act;
    } kScrolls[] = {
        {"scroll bar line", [](EditorTest& t) { t.post(WM_VSCROLL, SB_LINEDOWN, 0); }},
        {"scroll bar page", [](EditorTest& t) { t.post(WM_VSCROLL, SB_PAGEDOWN, 0); }},
        {"scroll bar thumb", [](EditorTest& t) { t.post(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20), 0); }},
        {"wheel", [](EditorTest& t) { t.post(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(100, 100)); }},
        {"Page Down", [](EditorTest& t) { t.press(kPageDown); }},
        {"Ctrl+End", [](EditorTest& t) { t.press(kCtrlEnd); }},
        {"Enter at the end", [](EditorTest& t) { t.type(u"\r\r\r"); }},
        {"lines scrolled from outside", [](EditorTest& t) { SendMessageW(t.control(), EM_LINESCROLL, 0, -7); }},
        // The mouse on the control's own scroll bar, as the system delivers
        // it: the press starts the tracking loop, which scrolls from inside
        // it and ends at the button's release, queued beforehand.
        {"a click below the thumb", [](EditorTest& t) { t.clickScrollBar(ScrollBarPart::BelowThumb); }},
        {"a drag of the thumb to the top", [](EditorTest& t) { t.clickScrollBar(ScrollBarPart::ThumbToTheTop); }},
    };
    for (const Step& step : kScrolls) {
        const EditorView before = editor->view();
        viewCalls = 0;
        step.act(*this);
        expectView(step.name);
        EXPECT_NE(editor->view().firstVisibleLine, before.firstVisibleLine) << step.name;
        EXPECT_GE(viewCalls, 1) << step.name;
    }

    // Every edit brings the caret's line into view: Enter on the bottom
    // row, and any edit made with the caret scrolled out of sight.
    const auto expectCaretInView = [this](const char* what) {
        const EditorView now = editor->view();
        EXPECT_GE(caretLine(), now.firstVisibleLine) << what;
        EXPECT_LT(caretLine(), now.firstVisibleLine + now.fullyVisibleRows) << what;
    };
    editor->setBytes(lines);
    press(kCtrlEnd);
    for (int i = 0; i < 3; ++i) {
        press(kEnter);
        expectCaretInView("Enter at the end");
    }
    setClipboardText(parent, u"p\nq\nr");
    const struct Edit {
        const char* name;
        std::function<void(EditorTest&)> act;
    } kEdits[] = {
        {"typing", [](EditorTest& t) { t.type(u"x"); }},
        {"Enter", [](EditorTest& t) { t.press(kEnter); }},
        {"Backspace", [](EditorTest& t) { t.press(kBackspace); }},
        {"Delete", [](EditorTest& t) { t.press(kDelete); }},
        {"pasting lines", [](EditorTest& t) { t.press(kCtrlV); }},
    };
    for (const Edit& edit : kEdits) {
        const auto caret = static_cast<DWORD>(SendMessageW(control(), EM_LINEINDEX, 50, 0));
        select(caret, caret);
        SendMessageW(control(), EM_LINESCROLL, 0, -100);
        ASSERT_EQ(editor->view().firstVisibleLine, 0);
        edit.act(*this);
        expectCaretInView(edit.name);
    }

    viewCalls = 0;
    MoveWindow(control(), 60, 10, kEditorWidth, kEditorHeight / 2, TRUE);
    pump();
    expectView("resized");
    EXPECT_GE(viewCalls, 1);
    // The same rows in another width are still a resize to hear of.
    viewCalls = 0;
    MoveWindow(control(), 60, 10, kEditorWidth / 2, kEditorHeight / 2, TRUE);
    pump();
    EXPECT_GE(viewCalls, 1);

    // A key that moves nothing says nothing.
    press(kCtrlEnd);
    viewCalls = 0;
    press(kCtrlEnd);
    EXPECT_EQ(viewCalls, 0);
}


// The editor drags the selection itself, the control having no drag: a
// press on the selection that is let go without a move is still the
// control's click, a drag let go with Ctrl held copies instead of moving,
// and Escape ends it. (The contract drives the moves.)
TEST_F(EditorTest, APressOnTheSelectionIsAClickUnlessItMoves)
{
    const auto pointOf = [this](DWORD position) {
        const LRESULT place = SendMessageW(control(), EM_POSFROMCHAR, position, 0);
        return MAKELPARAM(LOWORD(place), HIWORD(place) + 4);
    };
    editor->setBytes("abc def");
    select(0, 7);
    post(WM_LBUTTONDOWN, MK_LBUTTON, pointOf(2));
    post(WM_LBUTTONUP, 0, pointOf(2));
    EXPECT_EQ(selection(), (Selection{2, 2}));

    select(0, 3);
    post(WM_LBUTTONDOWN, MK_LBUTTON, pointOf(1));
    const LPARAM target = pointOf(5);
    post(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, target);
    post(WM_LBUTTONUP, MK_CONTROL, target);
    EXPECT_EQ(editor->bytes(), "abc dabcef");
    EXPECT_EQ(selection(), (Selection{8, 8}));

    // Escape ends a drag where it began; the release that follows is
    // nobody's.
    select(0, 3);
    post(WM_LBUTTONDOWN, MK_LBUTTON, pointOf(1));
    post(WM_MOUSEMOVE, MK_LBUTTON, target);
    post(WM_KEYDOWN, VK_ESCAPE);
    post(WM_LBUTTONUP, 0, target);
    EXPECT_EQ(editor->bytes(), "abc dabcef");
    EXPECT_EQ(selection(), (Selection{0, 3}));
}

}  // namespace
}  // namespace tavlo::platform::win32
