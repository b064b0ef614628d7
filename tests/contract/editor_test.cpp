// The program editor on every backend is a view of the editor engine:
// scripts of a user's keys, typing, selections and pastes run on the
// backend's editor and, as the engine calls they stand for, on an engine of
// the test's own. After every step the window's bytes, the control's shown
// text and its selection are the engine's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_model.h"
#include "editor_user.h"
#include "main_window.h"
#include "menu.h"

namespace tavlo::contract {
namespace {

using editor::EditorModel;
using editor::Key;
using editor::Modifiers;

constexpr int kEditorId = 1000;
constexpr int kGutterId = 1001;
constexpr int kLimit = 32;

class QuietHandler : public platform::MainWindowHandler {
public:
    void sized(int, int) override {}
    void command(int) override {}
    void editorViewChanged() override {}
    bool keyPressed(platform::KeyPress) override { return false; }
};

// One step of a script: what the user does, and what the engine does for it.
struct Step {
    const char* name;
    std::function<void(EditorUser&)> user;
    std::function<void(EditorModel&)> engine;
};

Step key(const char* name, Key k, Modifiers modifiers = {})
{
    return {name, [k, modifiers](EditorUser& u) { u.press(k, modifiers); },
            [k, modifiers](EditorModel& m) { editor::applyKeyEdit(m, editor::keyEdit(k, modifiers)); }};
}

Step type(std::u16string text)
{
    return {"type", [text](EditorUser& u) { u.type(text); }, [text](EditorModel& m) {
                for (const char16_t c : text) {
                    m.insertTyped(std::u16string_view(&c, 1));
                }
            }};
}

Step select(std::size_t anchor, std::size_t caret)
{
    return {"select", [anchor, caret](EditorUser& u) { u.select(anchor, caret); },
            [anchor, caret](EditorModel& m) { m.selectOffsets(anchor, caret); }};
}

constexpr Modifiers kControl{.control = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kControlShift{.shift = true, .control = true};

// The engine's own copy, which Ctrl+C puts on the clipboard for Ctrl+V.
struct OwnClip {
    std::string bytes;
};

struct Script {
    const char* name;
    std::string opened;
    std::vector<Step> steps;
};

std::vector<Script> scripts(OwnClip& clip)
{
    const auto copyBy = [&clip](const char* name, Key k, Modifiers modifiers) {
        return Step{name, [k, modifiers](EditorUser& u) { u.press(k, modifiers); },
                    [&clip](EditorModel& m) { clip.bytes = m.copy().bytes; }};
    };
    const auto cutBy = [&clip](const char* name, Key k, Modifiers modifiers) {
        return Step{name, [k, modifiers](EditorUser& u) { u.press(k, modifiers); },
                    [&clip](EditorModel& m) { clip.bytes = m.cut().bytes; }};
    };
    const auto pasteOwnBy = [&clip](const char* name, Key k, Modifiers modifiers) {
        return Step{name, [k, modifiers](EditorUser& u) { u.press(k, modifiers); },
                    [&clip](EditorModel& m) { m.pasteBytes(clip.bytes); }};
    };
    const Step copy = copyBy("Ctrl+C", Key::C, kControl);
    const Step cut = cutBy("Ctrl+X", Key::X, kControl);
    const Step pasteOwn = pasteOwnBy("Ctrl+V of the editor's copy", Key::V, kControl);
    const auto pasteForeign = [](std::u16string text) {
        return Step{"Ctrl+V of foreign text",
                    [text](EditorUser& u) {
                        u.putForeignText(text);
                        u.press(Key::V, kControl);
                    },
                    [text](EditorModel& m) { m.pasteText(text); }};
    };
    return {
        {"typing, breaks and refusals",
         "",
         {type(u"mov a, 1"), key("Return", Key::Return), type(u"\u3042\u00E9x"), key("Ctrl+Return", Key::Return, kControl),
          key("Tab", Key::Tab), type(u"\U0001F600"), key("Ctrl+Z", Key::Z, kControl), key("Ctrl+Z", Key::Z, kControl),
          key("Ctrl+Y", Key::Y, kControl),
          // Last: it may take the focus out of the editor.
          key("Shift+Tab", Key::Tab, kShift)}},
        {"every break kind and odd byte",
         "l0\nl1\r\n\rz\n\x81\x80\x9F",
         {select(3, 3), key("Backspace over a bare LF", Key::Backspace), select(5, 5),
          key("Delete of a CR LF", Key::Delete), select(100, 100), type(u"b"), key("Backspace", Key::Backspace),
          select(0, 2), copy, select(100, 100), pasteOwn, key("Ctrl+Z", Key::Z, kControl),
          key("Ctrl+Y", Key::Y, kControl)}},
        {"a lead byte that the next key completes",
         "a\x81",
         {select(2, 2), type(u"\u00E9"), type(u"y"), key("Backspace", Key::Backspace), select(0, 1), copy,
          select(1, 1), pasteOwn}},
        {"word deletion",
         "abc def\r\nghi",
         {select(7, 7), key("Ctrl+Backspace", Key::Backspace, kControl), select(0, 0),
          key("Ctrl+Delete", Key::Delete, kControl), key("Ctrl+Delete", Key::Delete, kControl),
          key("Ctrl+Z", Key::Z, kControl)}},
        {"foreign pastes and the limit with a selection",
         "0123456789012345678901234567",
         {select(2, 4), pasteForeign(u"k\r\nl\u00E9m\n"), select(0, 1), pasteForeign(u"\U0001F600"),
          select(5, 6), type(u"\u65E5"), pasteForeign(u"0123456789"), select(0, 3), cut,
          select(10, 10), pasteOwn, key("Ctrl+Z", Key::Z, kControl), pasteOwn}},
        // The key map's other names for its edits, and Shift with Ctrl, which
        // a toolkit's own keys give other meanings (a browser deletes the
        // line on Ctrl+Shift+Backspace).
        {"the key map's keys with Shift and the other clipboard keys",
         "abc def\r\nghi jkl",
         {select(15, 15), key("Ctrl+Shift+Backspace", Key::Backspace, kControlShift),
          key("Shift+Return", Key::Return, kShift), key("Ctrl+Z", Key::Z, kControl),
          key("Ctrl+Shift+Z", Key::Z, kControlShift), select(0, 0),
          key("Ctrl+Shift+Delete", Key::Delete, kControlShift), select(0, 3),
          copyBy("Ctrl+Insert", Key::Insert, kControl), select(4, 5), cutBy("Shift+Delete", Key::Delete, kShift),
          pasteOwnBy("Shift+Insert", Key::Insert, kShift), key("Ctrl+A", Key::A, kControl), type(u"x")}},
    };
}

TEST(EditorContract, TheControlShowsTheEnginesTextAndSelectionAfterEveryStep)
{
    QuietHandler handler;
    const platform::MainWindowSetup setup{"editor", resources::kMenu, 400, 300, kEditorId, kGutterId, kLimit,
                                          "editor", "gutter"};
    // The user first: a backend may need its application's set-up for the
    // window.
    std::unique_ptr<EditorUser> user = makeEditorUser();
    platform::MainWindow window(setup, handler);
    window.show();
    window.moveControl(kEditorId, 60, 10, 300, 200);
    OwnClip clip;
    for (const Script& script : scripts(clip)) {
        SCOPED_TRACE(script.name);
        user->clickInto(window, kEditorId);
        window.setEditorBytes(script.opened);
        EditorModel engine(kLimit);
        engine.setBytes(script.opened);
        std::string done;
        for (const Step& step : script.steps) {
            done += std::string(" / ") + step.name;
            SCOPED_TRACE(done);
            step.user(*user);
            step.engine(engine);
            ASSERT_EQ(window.editorBytes(), engine.bytes());
            ASSERT_EQ(user->shownText(), engine.shownText());
            ASSERT_EQ(user->selection(), std::make_pair(engine.selectionStartOffset(), engine.selectionEndOffset()));
        }
    }
}

}  // namespace
}  // namespace tavlo::contract
