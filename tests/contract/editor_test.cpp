// The program editor on every backend is a view of the editor engine:
// scripts of a user's keys, typing, selections, pastes, input method
// compositions and drags run on the backend's editor and, as the engine
// calls they stand for, on an engine of the test's own. After every step the
// window's bytes, the control's shown text and its selection are the
// engine's; while an input method composes, the bytes stay the engine's and
// the control shows the text being composed, each toolkit in its own place
// (a browser's text box in place of the selection, in its text).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_model.h"
#include "key_map.h"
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
    // Set while an input method composes this text after the step.
    std::optional<std::u16string> composing = std::nullopt;
    // What else the user must find, once the engine has done its part.
    std::function<void(const EditorUser&)> check = nullptr;
};

Step key(const char* name, Key k, Modifiers modifiers = {})
{
    return {name, [k, modifiers](EditorUser& u) { u.press(k, modifiers); },
            [k, modifiers](EditorModel& m) { editor::applyKeyEdit(m, editor::keyEdit(k, modifiers)); }};
}

// One key a character, as the key map's typing takes them.
Step type(std::u16string text)
{
    return {"type", [text](EditorUser& u) { u.type(text); }, [text](EditorModel& m) {
                editor::KeyCharacters characters;
                for (const char16_t c : text) {
                    characters.type(m, c);
                }
            }};
}

Step select(std::size_t anchor, std::size_t caret)
{
    return {"select", [anchor, caret](EditorUser& u) { u.select(anchor, caret); },
            [anchor, caret](EditorModel& m) { m.selectOffsets(anchor, caret); }};
}

// The engine knows nothing of a composition until it ends.
Step compose(std::u16string preedit)
{
    return {"compose", [preedit](EditorUser& u) { u.compose(preedit); }, [](EditorModel&) {}, preedit};
}

Step commit(std::u16string text)
{
    return {"commit", [text](EditorUser& u) { u.commit(text); },
            [text](EditorModel& m) { m.commitComposition(text); }};
}

Step cancel()
{
    return {"cancel the composition", [](EditorUser& u) { u.cancelComposition(); }, [](EditorModel&) {}};
}

Step drag(const char* name, std::size_t to)
{
    return {name, [to](EditorUser& u) { u.dragSelection(to, false); },
            [to](EditorModel& m) { m.moveSelection(m.positionAt(to)); }};
}

// With Ctrl held, the selection's exact bytes are dropped there and the
// selection stays.
Step dragCopy(const char* name, std::size_t to)
{
    return {name, [to](EditorUser& u) { u.dragSelection(to, true); },
            [to](EditorModel& m) { m.dropBytes(m.positionAt(to), m.copy().bytes); }};
}

// The program the text came from hears that the drop was taken exactly
// when the engine took it: a move it is told of deletes the text there.
Step dropForeign(std::u16string text, std::size_t at)
{
    auto taken = std::make_shared<bool>(false);
    return {"a drop of foreign text", [text, at](EditorUser& u) { u.dropForeignText(text, at); },
            [text, at, taken](EditorModel& m) { *taken = editor::changedText(m.dropText(m.positionAt(at), text)); },
            std::nullopt, [taken](const EditorUser& u) {
                if (const std::optional<bool> told = u.lastDropTaken()) {
                    EXPECT_EQ(*told, *taken) << "the drop's program was told otherwise";
                }
            }};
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
          key("Tab", Key::Tab),
          // A tab, a CR and an LF that come without their keys, as an
          // on-screen keyboard or a program typing for the user sends them:
          // each types as its key does, a CR or an LF as a CR LF break.
          type(u"\t\r\n"), type(u"\U0001F600"),
          // Escape's character, and DEL, without the key: control
          // characters type nothing.
          type(u"\x1b\x7f"), key("Ctrl+Z", Key::Z, kControl), key("Ctrl+Z", Key::Z, kControl),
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

// Runs each script on a fresh window's editor and on an engine of the
// test's own, comparing them after every step.
void runScripts(EditorUser& user, const std::vector<Script>& scripts)
{
    QuietHandler handler;
    const platform::MainWindowSetup setup{"editor", resources::kMenu, 400, 300, kEditorId, kGutterId, kLimit,
                                          "editor", "gutter"};
    platform::MainWindow window(setup, handler);
    window.show();
    window.moveControl(kEditorId, 60, 10, 300, 200);
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        user.clickInto(window, kEditorId);
        window.setEditorBytes(script.opened);
        EditorModel engine(kLimit);
        engine.setBytes(script.opened);
        std::string done;
        for (const Step& step : script.steps) {
            done += std::string(" / ") + step.name;
            SCOPED_TRACE(done);
            step.user(user);
            step.engine(engine);
            if (step.check) {
                step.check(user);
            }
            ASSERT_EQ(window.editorBytes(), engine.bytes());
            ASSERT_EQ(user.preedit(), step.composing.value_or(u""));
            if (step.composing && user.composesInItsText()) {
                continue;
            }
            ASSERT_EQ(user.shownText(), engine.shownText());
            // The selection a composition replaces is the toolkit's to show
            // while it lasts.
            if (step.composing) {
                continue;
            }
            ASSERT_EQ(user.selection(), std::make_pair(engine.selectionStartOffset(), engine.selectionEndOffset()));
        }
    }
}

TEST(EditorContract, TheControlShowsTheEnginesTextAndSelectionAfterEveryStep)
{
    // The user first: a backend may need its application's set-up for the
    // window.
    std::unique_ptr<EditorUser> user = makeEditorUser();
    OwnClip clip;
    runScripts(*user, scripts(clip));
}

// A commit is one engine edit over the selection the composition started
// from, refused whole as typing is, and one undo step; a cancelled
// composition, or one whose commit is refused, leaves the text and the
// selection as they were.
TEST(EditorContract, InputMethodsComposeCommitAndCancelAsTheEngineDoes)
{
    std::unique_ptr<EditorUser> user = makeEditorUser();
    runScripts(*user,
               {
                   {"compose, commit, undo and cancel over a selection",
                    "abc\r\nd\ne",
                    {select(1, 4), compose(u"\u306B"), compose(u"\u306B\u307B\u3093"), commit(u"\u65E5\u672C"),
                     key("Ctrl+Z", Key::Z, kControl), key("Ctrl+Y", Key::Y, kControl),
                     key("Ctrl+Z", Key::Z, kControl), compose(u"\u3048"), cancel(), select(6, 5),
                     compose(u"\u3054"), commit(u"\u8A9E"), key("Ctrl+Z", Key::Z, kControl)}},
                   {"commits CP932 cannot hold, and the limit",
                    "0123456789012345678901234567",
                    {select(0, 1), compose(u"\u3048\u3082\u3058"), commit(u"\U0001F600"), compose(u"\u306B"),
                     commit(u"\u65E5\u672C\u8A9E"), compose(u"\u306B"), commit(u"\u65E5\u672C"), select(100, 100),
                     compose(u"\uFF58"), commit(u"x\u00E9"), compose(u"\u3054"), commit(u"\u8A9E"), compose(u"x"),
                     commit(u"x"), key("Ctrl+Z", Key::Z, kControl)}},
               });
}

// Text dragged in from another program is dropped where the mouse lets it
// go, whole or not at all, as typed text goes in.
TEST(EditorContract, ForeignTextIsDroppedWholeOrNotAtAll)
{
    std::unique_ptr<EditorUser> user = makeEditorUser();
    const std::string why = user->cannot(EditorUser::Gesture::ForeignDrop);
    if (!why.empty()) {
        GTEST_SKIP() << "no drop of foreign text here: " << why;
    }
    runScripts(*user, {{"foreign drops",
                        "abc def\r\nghi\njkl mno pqr stu",
                        {select(1, 2), dropForeign(u"x\r\ny", 5), key("Ctrl+Z", Key::Z, kControl),
                         dropForeign(u"\u00E9", 0), dropForeign(u"0123456789", 9), dropForeign(u"\u65E5", 100)}}});
}

// A drag within the editor moves its exact bytes as one undo step, which
// gives back the text and the selection, or with Ctrl copies them; a drag
// that ends on the selection itself changes nothing.
TEST(EditorContract, ADragWithinMovesTheSelectionAsOneEdit)
{
    std::unique_ptr<EditorUser> user = makeEditorUser();
    const std::string why = user->cannot(EditorUser::Gesture::DragWithin);
    if (!why.empty()) {
        GTEST_SKIP() << "no drag within the editor here: " << why;
    }
    runScripts(*user, {{"drags within",
                        "abc def\r\nghi\n\x81\x80 jkl",
                        {select(0, 3), drag("a drag to a later line", 12), key("Ctrl+Z", Key::Z, kControl),
                         drag("a drag into the selection", 2), drag("a drag onto the selection's end", 3),
                         key("Ctrl+Y", Key::Y, kControl), select(9, 6), drag("a drag of a break to an earlier place", 1),
                         key("Ctrl+Z", Key::Z, kControl), select(12, 15),
                         dragCopy("a drag with Ctrl of odd bytes to the start", 0), key("Ctrl+Z", Key::Z, kControl)}}});
}

}  // namespace
}  // namespace tavlo::contract
