// The user of the web backend, inside the page: the event pump's idle hook
// finds each new dialog or message box once it is up and hands it to the
// action queued for it. Clicks are DOM events on the page's elements; keys
// and typing are the browser's own input events, which the test runner
// (tests/web/run-gtest.mjs) sends to the page through the browser on the
// page's request, so that they go to the focused element with everything
// the browser does with a key (a button's click on Space, say). They reach
// the program through the pump as a user's do; the driver then lets the
// pump handle them before it goes on, so that an action's effects are there
// when the next line looks.
#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <sstream>

#include "driver.h"
#include "templates.h"
#include "web/event_pump.h"
#include "web/template_dialog.h"
#include "web/web_window.h"

// The newest shown modal window: its number, and whether it is a template
// dialog (1) or a message box (0); `unseen` skips those already handed out.
EM_JS(int, tavlo_test_top_window, (int unseen, int* dialog), {
    let top = null;
    Module.tavloUi.windows.forEach(function(w, id) {
        if (w.kind !== "main" && w.shown && (!unseen || !w.seen) && (top === null || w.order > top.w.order)) {
            top = {id : id, w : w};
        }
    });
    if (top === null) {
        return 0;
    }
    HEAP32[dialog >> 2] = top.w.kind === "dialog" ? 1 : 0;
    return top.id;
});
EM_JS(void, tavlo_test_mark_seen, (int window), { Module.tavloUi.windows.get(window).seen = true; });
EM_JS(int, tavlo_test_exists, (int window), {
    const w = Module.tavloUi.windows.get(window);
    return w !== undefined && w.shown && w.overlay.isConnected ? 1 : 0;
});
EM_JS(char*, tavlo_test_box, (int window), {
    const w = Module.tavloUi.windows.get(window);
    const buttons = w.client.querySelectorAll("button").length;
    const icon = w.client.querySelector("img, svg, .tavlo-icon") !== null ? 1 : 0;
    return Module.tavloUi.keep([ w.message.textContent, w.caption.textContent, buttons, icon, w.owner ].join(String.fromCharCode(1)));
});
EM_JS(void, tavlo_test_click_ok, (int window), {
    Module.tavloUi.windows.get(window).controls.get(1).e.click();
});
EM_JS(void, tavlo_test_click, (int window, int id), {
    const c = Module.tavloUi.windows.get(window).controls.get(id);
    if (c !== undefined) {
        c.e.click();
    }
});
// Asks the runner for a key press (down, its character, up) or for typed
// text, and waits until the browser has delivered it.
EM_ASYNC_JS(void, tavlo_test_input,
            (const char* key, const char* code, int keyCode, int modifiers, const char* text, const char* insert), {
                const request = {key : UTF8ToString(key), code : UTF8ToString(code), keyCode : keyCode,
                                 modifiers : modifiers, text : UTF8ToString(text), insert : UTF8ToString(insert)};
                await new Promise(function(resolve) {
                    window.tavloTestInputDone = resolve;
                    window.tavloTestInput(JSON.stringify(request));
                });
            });
EM_JS(void, tavlo_test_close, (int window), {
    const w = Module.tavloUi.windows.get(window);
    if (w.closeBox !== null) {
        w.closeBox.click();
    } else {
        Module.tavloUi.post({k : 1, w : window, id : 2});
    }
});
EM_JS(int, tavlo_test_has_close_box, (int window), {
    return Module.tavloUi.windows.get(window).closeBox !== null ? 1 : 0;
});
EM_JS(char*, tavlo_test_caption, (int window), {
    return Module.tavloUi.keep(Module.tavloUi.windows.get(window).caption.textContent);
});
EM_JS(int, tavlo_test_focused, (int window), { return Module.tavloUi.focusedControl(window); });
EM_JS(char*, tavlo_test_shown_text, (int window, int id), {
    const c = Module.tavloUi.windows.get(window).controls.get(id);
    if (c === undefined) {
        return Module.tavloUi.keep("");
    }
    return Module.tavloUi.keep(c.e.tagName === "INPUT" ? c.e.value : c.e.textContent);
});
EM_JS(int, tavlo_test_enabled, (int window, int id), { return Module.tavloUi.isEnabled(window, id) ? 1 : 0; });
EM_JS(char*, tavlo_test_list_items, (int window, int id, int* count), {
    const c = Module.tavloUi.windows.get(window).controls.get(id);
    const items = c !== undefined && c.items !== undefined ? c.items : [];
    HEAP32[count >> 2] = items.length;
    return Module.tavloUi.keep(items.join("\n"));
});
EM_JS(int, tavlo_test_list_selected, (int window, int id), {
    const c = Module.tavloUi.windows.get(window).controls.get(id);
    return c !== undefined && c.items !== undefined ? c.selected : -1;
});
// Whether the row is drawn, shows the item, and lies wholly inside the list's view.
EM_JS(int, tavlo_test_list_visible, (int window, int id, int index), {
    const c = Module.tavloUi.windows.get(window).controls.get(id);
    if (c === undefined || c.items === undefined || index < 0 || index >= c.items.length) {
        return 0;
    }
    const row = c.rows.find(function(r) { return r.index === index; });
    if (row === undefined || row.textContent !== c.items[index]) {
        return 0;
    }
    const view = c.e.getBoundingClientRect();
    const r = row.getBoundingClientRect();
    const top = view.top + c.e.clientTop;
    return r.height > 0 && r.top >= top - 0.5 && r.bottom <= top + c.e.clientHeight + 0.5 ? 1 : 0;
});

namespace tavlo::contract {
namespace {

using platform::TemplateDialog;

// A window that no queued action answers, or an action that waits longer
// than this for its window, is a failed test: the driver then closes the
// window so that the test ends instead of hanging.
constexpr std::chrono::milliseconds kPatience{10000};

std::string adopt(char* text)
{
    const std::unique_ptr<char, decltype(&std::free)> owner(text, &std::free);
    return owner ? std::string(owner.get()) : std::string();
}

int idOf(WindowRef ref) { return platform::windowIdOf(ref); }

class WebDriver final : public Driver {
public:
    WebDriver()
    {
        platform::web::setIdleHook([this] { poll(); });
    }
    ~WebDriver() override { platform::web::setIdleHook({}); }
    WebDriver(const WebDriver&) = delete;
    WebDriver& operator=(const WebDriver&) = delete;

    void whenDialogShown(std::function<void(WindowRef)> action) override
    {
        queue(true, [this, action = std::move(action)](int window) { action(refOf(window)); });
    }

    void answerMessageBox(std::function<void(const MessageBoxSeen&)> check) override
    {
        queue(false, [this, check = std::move(check)](int window) {
            std::istringstream fields(adopt(tavlo_test_box(window)));
            std::string text, caption, buttons, icon, owner;
            std::getline(fields, text, '\x01');
            std::getline(fields, caption, '\x01');
            std::getline(fields, buttons, '\x01');
            std::getline(fields, icon, '\x01');
            std::getline(fields, owner, '\x01');
            MessageBoxSeen seen;
            seen.text = text;
            seen.caption = caption;
            seen.buttons = std::stoi(buttons);
            seen.icon = icon == "1";
            seen.owner = std::stoi(owner) != 0 ? refOf(std::stoi(owner)) : WindowRef();
            check(seen);
            tavlo_test_click_ok(window);
            platform::web::handleQueued();
        });
    }

    bool allAnswered() const override { return queue_.empty() && !failed_; }

    void click(WindowRef dialog, int id) override { act([&] { tavlo_test_click(idOf(dialog), id); }); }
    void press(WindowRef, Key key) override
    {
        struct BrowserKey {
            const char* key;
            const char* code;
            int keyCode;
            int modifiers;
            const char* text;
        };
        constexpr int kShift = 8;
        constexpr BrowserKey keys[] = {
            {"Tab", "Tab", 9, 0, ""},
            {"Tab", "Tab", 9, kShift, ""},
            {"Enter", "Enter", 13, 0, "\r"},
            {"Escape", "Escape", 27, 0, ""},
            {" ", "Space", 32, 0, " "},
            {"ArrowUp", "ArrowUp", 38, 0, ""},
            {"ArrowDown", "ArrowDown", 40, 0, ""},
            {"PageUp", "PageUp", 33, 0, ""},
            {"PageDown", "PageDown", 34, 0, ""},
            {"Home", "Home", 36, 0, ""},
            {"End", "End", 35, 0, ""},
        };
        const BrowserKey& k = keys[static_cast<int>(key)];
        act([&] { tavlo_test_input(k.key, k.code, k.keyCode, k.modifiers, k.text, ""); });
    }

    void requestClose(WindowRef dialog) override { act([&] { tavlo_test_close(idOf(dialog)); }); }

    void typeHere(WindowRef, std::string_view text) override
    {
        const std::string typed(text);
        act([&] { tavlo_test_input("", "", 0, 0, "", typed.c_str()); });
    }

    bool isShown(WindowRef dialog) const override { return tavlo_test_exists(idOf(dialog)) != 0; }
    bool hasCloseBox(WindowRef dialog) const override { return tavlo_test_has_close_box(idOf(dialog)) != 0; }
    std::string caption(WindowRef dialog) const override { return adopt(tavlo_test_caption(idOf(dialog))); }

    WindowRef ownerOf(WindowRef dialog) const override
    {
        const TemplateDialog* d = platform::dialogOf(dialog);
        return d != nullptr ? d->owner() : WindowRef();
    }

    bool sameWindow(WindowRef a, WindowRef b) const override { return idOf(a) == idOf(b); }

    std::optional<int> focusedControl(WindowRef dialog) const override
    {
        const int focused = tavlo_test_focused(idOf(dialog));
        if (focused == -2) {
            return std::nullopt;
        }
        return focused;
    }

    std::string shownText(WindowRef dialog, int id) const override
    {
        return adopt(tavlo_test_shown_text(idOf(dialog), id));
    }

    bool isEnabled(WindowRef dialog, int id) const override { return tavlo_test_enabled(idOf(dialog), id) != 0; }

    std::vector<std::string> listItems(WindowRef dialog, int id) const override
    {
        int count = 0;
        const std::string joined = adopt(tavlo_test_list_items(idOf(dialog), id, &count));
        std::vector<std::string> items;
        if (count == 0) {
            return items;
        }
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = joined.find('\n', start);
            items.push_back(joined.substr(start, end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        return items;
    }

    int selectedListItem(WindowRef dialog, int id) const override
    {
        return tavlo_test_list_selected(idOf(dialog), id);
    }

    bool listItemVisible(WindowRef dialog, int id, int index) const override
    {
        return tavlo_test_list_visible(idOf(dialog), id, index) != 0;
    }

private:
    struct Entry {
        bool forTemplateDialog;
        std::function<void(int)> act;
    };
    using Clock = std::chrono::steady_clock;

    // The page's events from an action, handled before the action returns.
    template <class Action>
    static void act(const Action& action)
    {
        action();
        platform::web::handleQueued();
    }

    // A handle to a window by its number, as the backend's own handles name
    // windows: a handle compares by the number alone.
    WindowRef refOf(int window)
    {
        if (TemplateDialog* d = platform::dialogOf(WindowRef(&scratch(window)))) {
            return d->window();
        }
        return WindowRef(&scratch(window));
    }

    platform::NativeWindow& scratch(int window)
    {
        handles_.push_back(std::make_unique<platform::NativeWindow>(platform::NativeWindow{window}));
        return *handles_.back();
    }

    void queue(bool forTemplateDialog, std::function<void(int)> act)
    {
        if (queue_.empty()) {
            progress_ = Clock::now();
        }
        queue_.push_back({forTemplateDialog, std::move(act)});
    }

    void poll()
    {
        if (polling_) {
            return;
        }
        polling_ = true;
        int dialog = 0;
        const int window = tavlo_test_top_window(1, &dialog);
        if (window != 0 && !queue_.empty() && queue_.front().forTemplateDialog == (dialog != 0)) {
            tavlo_test_mark_seen(window);
            Entry entry = std::move(queue_.front());
            queue_.pop_front();
            progress_ = Clock::now();
            polling_ = false;
            entry.act(window);
            progress_ = Clock::now();
            return;
        }
        const int stuck = window != 0 ? window : tavlo_test_top_window(0, &dialog);
        if (stuck != 0 && Clock::now() - progress_ > kPatience) {
            failed_ = true;
            progress_ = Clock::now();
            dismiss(stuck, dialog != 0);
        }
        polling_ = false;
    }

    // Ends a window no action answered, whatever its procedure would do.
    void dismiss(int window, bool templateDialog)
    {
        if (templateDialog) {
            if (TemplateDialog* d = platform::dialogOf(refOf(window))) {
                d->endWith(0);
            }
        } else {
            tavlo_test_click_ok(window);
        }
    }

    std::deque<Entry> queue_;
    std::vector<std::unique_ptr<platform::NativeWindow>> handles_;
    Clock::time_point progress_ = Clock::now();
    bool failed_ = false;
    bool polling_ = false;
};

}  // namespace

std::unique_ptr<Driver> makeDriver() { return std::make_unique<WebDriver>(); }

}  // namespace tavlo::contract
