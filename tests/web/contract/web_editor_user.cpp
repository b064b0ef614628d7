// The user of the web backend's program editor, inside the page: a click
// into the text box, keys, typing, input method compositions, drags and
// drops as the browser's own input events, which the test runner
// (tests/web/run-gtest.mjs) sends on the page's request as it does for the
// dialog driver, and a selection made as the box's own, which the page then
// tells the program of. After each of them the driver lets the pump handle
// what the page queued, so that the model has done the edit and the box
// shows it when the test looks.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "editor_user.h"
#include "web/event_pump.h"
#include "web/web_window.h"

namespace {

// How long the page waits for the box to report a selection it was given
// before it goes on, so that a test fails on what it finds instead of
// hanging.
constexpr int kPatienceMs = 10000;

}  // namespace

// A click at the box's top left corner, through the browser's mouse, once
// the page is scrolled to show the box (each test's window comes below the
// last one's).
EM_ASYNC_JS(void, tavlo_test_click_editor, (int win), {
    const e = Module.tavloUi.windows.get(win).editor;
    e.scrollIntoView({block : "nearest", inline : "nearest"});
    const r = e.getBoundingClientRect();
    const request = {key : "", code : "", keyCode : 0, modifiers : 0, text : "", insert : "",
                     click : [ r.left + 4, r.top + 4 ]};
    await new Promise(function(resolve) {
        window.tavloTestInputDone = resolve;
        window.tavloTestInput(JSON.stringify(request));
    });
});
// A key (down, its character, up) or typed text, as the runner sends them.
EM_ASYNC_JS(void, tavlo_test_editor_input,
            (const char* key, const char* code, int keyCode, int modifiers, const char* text,
             const char16_t* insert, int units),
            {
                const request = {key : UTF8ToString(key), code : UTF8ToString(code), keyCode : keyCode,
                                 modifiers : modifiers, text : UTF8ToString(text),
                                 insert : UTF16ToString(insert, units * 2)};
                await new Promise(function(resolve) {
                    window.tavloTestInputDone = resolve;
                    window.tavloTestInput(JSON.stringify(request));
                });
            });
// A composition's step, a drag from one offset of the box to another, or a
// drop of text at an offset, as the runner sends them. A place in the box is
// the middle of its line's height, where the caret stands before the
// offset's character (or, for the press that starts a drag, half a
// character further, on the character itself).
EM_ASYNC_JS(void, tavlo_test_editor_gesture,
            (int win, const char* ime, const char16_t* text, int units, int from, int to, int drop, int control), {
                const e = Module.tavloUi.windows.get(win).editor;
                const style = getComputedStyle(e);
                const measure = document.createElement("canvas").getContext("2d");
                measure.font = style.font;
                const lineHeight = parseFloat(style.lineHeight);
                const box = e.getBoundingClientRect();
                const pointOf = function(offset, into) {
                    const before = e.value.substring(0, offset);
                    const lineStart = before.lastIndexOf("\n") + 1;
                    const line = before.split("\n").length - 1;
                    let x = measure.measureText(before.substring(lineStart)).width;
                    if (into) {
                        x = (x + measure.measureText(e.value.substring(lineStart, offset + 1)).width) / 2;
                    }
                    return [box.left + e.clientLeft + parseFloat(style.paddingLeft) + x - e.scrollLeft,
                            box.top + e.clientTop + parseFloat(style.paddingTop) + lineHeight * (line + 0.5) - e.scrollTop];
                };
                const request = {key : "", code : "", keyCode : 0, modifiers : 0, insert : "",
                                 text : UTF16ToString(text, units * 2)};
                const kind = UTF8ToString(ime);
                if (kind !== "") {
                    request.ime = kind;
                } else if (drop !== 0) {
                    request.drop = pointOf(to, false);
                } else {
                    request.drag = [ pointOf(from, true), pointOf(to, false) ];
                    request.modifiers = control !== 0 ? 2 : 0;
                }
                await new Promise(function(resolve) {
                    window.tavloTestInputDone = resolve;
                    window.tavloTestInput(JSON.stringify(request));
                });
            });
// The text being composed: where the composition started, up to the caret
// that stands at its end.
EM_JS(char16_t*, tavlo_test_editor_preedit, (int win, int* units), {
    const w = Module.tavloUi.windows.get(win);
    const text = w.composing ? w.editor.value.substring(w.composeFrom[0], w.editor.selectionEnd) : "";
    const at = _malloc(text.length * 2 + 2);
    stringToUTF16(text, at, text.length * 2 + 2);
    HEAP32[units >> 2] = text.length;
    return at;
});
// Gives the box the selection, as a user's drag or Shift with the arrows
// leaves it, and waits until the page has heard of it (the page's own record
// of the box's selection is then the box's).
EM_ASYNC_JS(void, tavlo_test_editor_select, (int win, int anchor, int caret, int patienceMs), {
    const w = Module.tavloUi.windows.get(win);
    const e = w.editor;
    e.setSelectionRange(Math.min(anchor, caret), Math.max(anchor, caret), caret < anchor ? "backward" : "forward");
    const heard = function() {
        const last = w.lastSelection;
        return last !== undefined && last[0] === e.selectionStart && last[1] === e.selectionEnd &&
               last[2] === e.selectionDirection;
    };
    const until = Date.now() + patienceMs;
    while (!heard() && Date.now() < until) {
        await new Promise(function(resolve) { setTimeout(resolve, 5); });
    }
});
// Another program's plain text on the system's clipboard (the runner grants
// the page the clipboard).
EM_ASYNC_JS(void, tavlo_test_put_clipboard, (const char16_t* text, int units), {
    try {
        await navigator.clipboard.writeText(UTF16ToString(text, units * 2));
    } catch (e) {
        console.log("web editor user: the clipboard took no text: " + e);
    }
});
EM_JS(char16_t*, tavlo_test_editor_text, (int win, int* units), {
    const text = Module.tavloUi.windows.get(win).editor.value;
    const at = _malloc(text.length * 2 + 2);
    stringToUTF16(text, at, text.length * 2 + 2);
    HEAP32[units >> 2] = text.length;
    return at;
});
EM_JS(int, tavlo_test_editor_selection, (int win, int end), {
    const e = Module.tavloUi.windows.get(win).editor;
    return end !== 0 ? e.selectionEnd : e.selectionStart;
});

namespace tavlo::contract {
namespace {

using editor::Key;

struct BrowserKey {
    const char* key;
    const char* code;
    int keyCode;
    // The character a keydown without Ctrl gives, or "".
    const char* text;
};

BrowserKey browserKeyOf(Key key)
{
    switch (key) {
    case Key::Return:
        return {"Enter", "Enter", 13, "\r"};
    case Key::Backspace:
        return {"Backspace", "Backspace", 8, ""};
    case Key::Delete:
        return {"Delete", "Delete", 46, ""};
    case Key::Insert:
        return {"Insert", "Insert", 45, ""};
    case Key::Tab:
        return {"Tab", "Tab", 9, ""};
    case Key::A:
        return {"a", "KeyA", 65, "a"};
    case Key::C:
        return {"c", "KeyC", 67, "c"};
    case Key::V:
        return {"v", "KeyV", 86, "v"};
    case Key::X:
        return {"x", "KeyX", 88, "x"};
    case Key::Y:
        return {"y", "KeyY", 89, "y"};
    case Key::Z:
        return {"z", "KeyZ", 90, "z"};
    case Key::Caret:
    case Key::Other:
        break;
    }
    return {"Unidentified", "", 0, ""};
}

// The DevTools protocol's modifier bits.
int devToolsModifiers(editor::Modifiers modifiers)
{
    constexpr int kAlt = 1;
    constexpr int kCtrl = 2;
    constexpr int kShift = 8;
    return (modifiers.alt ? kAlt : 0) | (modifiers.control ? kCtrl : 0) | (modifiers.shift ? kShift : 0);
}

class WebEditorUser : public EditorUser {
public:
    void clickInto(platform::MainWindow& window, int) override
    {
        window_ = platform::windowIdOf(window.window());
        tavlo_test_click_editor(window_);
        platform::web::handleQueued();
    }

    void press(Key key, editor::Modifiers modifiers) override
    {
        BrowserKey k = browserKeyOf(key);
        // A letter with Ctrl or Alt types nothing; Shift makes it a capital.
        const std::string shifted = modifiers.shift && k.text[0] >= 'a' && k.text[0] <= 'z'
                                        ? std::string(1, static_cast<char>(k.text[0] - 'a' + 'A'))
                                        : std::string(k.text);
        const std::string text = modifiers.control || modifiers.alt ? std::string(key == Key::Return ? "\r" : "")
                                                                    : shifted;
        tavlo_test_editor_input(k.key, k.code, k.keyCode, devToolsModifiers(modifiers), text.c_str(), u"", 0);
        platform::web::handleQueued();
    }

    void type(std::u16string_view text) override
    {
        const std::u16string typed(text);
        tavlo_test_editor_input("", "", 0, 0, "", typed.c_str(), static_cast<int>(typed.size()));
        platform::web::handleQueued();
    }

    void select(std::size_t anchor, std::size_t caret) override
    {
        tavlo_test_editor_select(window_, static_cast<int>(anchor), static_cast<int>(caret), kPatienceMs);
        platform::web::handleQueued();
    }

    void putForeignText(std::u16string_view text) override
    {
        const std::u16string put(text);
        tavlo_test_put_clipboard(put.c_str(), static_cast<int>(put.size()));
    }

    void compose(std::u16string_view preedit) override { gesture("compose", preedit, 0, 0, false); }
    void commit(std::u16string_view text) override { gesture("commit", text, 0, 0, false); }
    void cancelComposition() override { gesture("cancel", u"", 0, 0, false); }

    std::u16string preedit() const override
    {
        int units = 0;
        const std::unique_ptr<char16_t, decltype(&std::free)> text(tavlo_test_editor_preedit(window_, &units),
                                                                  &std::free);
        return {text.get(), static_cast<std::size_t>(units)};
    }

    bool composesInItsText() const override { return true; }

    void dragSelection(std::size_t to, bool copying) override
    {
        gesture("", u"", selection().first, to, false, copying);
    }
    void dropForeignText(std::u16string_view text, std::size_t at) override { gesture("", text, 0, at, true); }

    std::u16string shownText() const override
    {
        int units = 0;
        const std::unique_ptr<char16_t, decltype(&std::free)> text(tavlo_test_editor_text(window_, &units),
                                                                  &std::free);
        return {text.get(), static_cast<std::size_t>(units)};
    }

    std::pair<std::size_t, std::size_t> selection() const override
    {
        return {static_cast<std::size_t>(tavlo_test_editor_selection(window_, 0)),
                static_cast<std::size_t>(tavlo_test_editor_selection(window_, 1))};
    }

private:
    void gesture(const char* ime, std::u16string_view text, std::size_t from, std::size_t to, bool drop,
                 bool control = false)
    {
        const std::u16string sent(text);
        tavlo_test_editor_gesture(window_, ime, sent.c_str(), static_cast<int>(sent.size()), static_cast<int>(from),
                                  static_cast<int>(to), drop ? 1 : 0, control ? 1 : 0);
        platform::web::handleQueued();
    }

    int window_ = 0;
};

}  // namespace

std::unique_ptr<EditorUser> makeEditorUser() { return std::make_unique<WebEditorUser>(); }

}  // namespace tavlo::contract
