// What a view's input events ask of the engine beyond single edits: a drag
// of the selection ends as the drop went, a composition keeps the selection
// it started over until its commit, and a paste or a drop takes the exact
// bytes wherever they come with it.
#include <gtest/gtest.h>

#include <string>

#include "editor_model.h"

namespace tavlo::editor {
namespace {

constexpr std::size_t kLimit = 64;

EditorModel modelWith(std::string_view bytes)
{
    EditorModel model(kLimit);
    model.setBytes(bytes);
    return model;
}

constexpr TextSelection kDragged{{0, 1}, {1, 1}};

// Only a move taken by someone else deletes what was dragged; a drop into
// the editor itself, a copy, a drop nowhere, or an edit during the drag
// leaves the rest to what already happened.
TEST(EditorInput, ADragEndsAsItsDropWent)
{
    struct DragCase {
        const char* name;
        // What happens between the drag's start and its end.
        void (*during)(EditorModel&);
        bool endsAsMove;
        const char* after;
        bool canUndo;
    };
    const DragCase cases[] = {
        {"taken as a move elsewhere", [](EditorModel&) {}, true, "ad\r\nef", true},
        {"taken as a copy elsewhere", [](EditorModel&) {}, false, "ab\ncd\r\nef", false},
        {"moved within the editor",
         [](EditorModel& m) { m.drop({2, 1}, {.bytes = m.copy(kDragged).bytes, .text = u""}, true); }, true,
         "ad\r\neb\ncf", true},
        {"dropped back inside itself", [](EditorModel& m) { m.drop({0, 2}, {.bytes = "b\nc", .text = u""}, true); },
         true, "ab\ncd\r\nef", false},
        {"copied within the editor", [](EditorModel& m) { m.drop({2, 2}, {.bytes = "b\nc", .text = u""}, false); },
         true, "ab\ncd\r\nefb\nc", true},
        {"the text changed under the drag",
         [](EditorModel& m) {
             m.select(TextPosition{2, 2});
             m.insertTyped(u"!");
         },
         true, "ab\ncd\r\nef!", true},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModel model = modelWith("ab\ncd\r\nef");
        model.select(kDragged);
        EXPECT_EQ(model.startDrag().bytes, "b\nc");
        EXPECT_TRUE(model.dragging());
        c.during(model);
        model.endDrag(c.endsAsMove);
        EXPECT_FALSE(model.dragging());
        EXPECT_EQ(model.bytes(), c.after);
        EXPECT_EQ(model.canUndo(), c.canUndo);
    }
    // The delete is one undo step, which gives back the dragged selection.
    EditorModel model = modelWith("ab\ncd\r\nef");
    model.select(kDragged);
    model.startDrag();
    EXPECT_EQ(model.endDrag(true), EditOutcome::Changed);
    EXPECT_EQ(model.undo(), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "ab\ncd\r\nef");
    EXPECT_EQ(model.selection(), kDragged);
    // A drag that was never started ends as nothing.
    EXPECT_EQ(model.endDrag(true), EditOutcome::Unchanged);
}

// A view shows a composition at a lone caret; the commit still replaces the
// selection it started over, and a refused one leaves that selection.
TEST(EditorInput, ACompositionKeepsItsSelectionUntilTheCommit)
{
    EditorModel model = modelWith("abcd");
    model.selectOffsets(1, 3);
    model.selectForComposition(1, 3);
    EXPECT_EQ(model.compose(u"", 0, 0, true), EditOutcome::Unchanged);
    ASSERT_EQ(model.heldSelection(), (TextSelection{{0, 1}, {0, 3}}));
    // The view now shows the caret alone at the selection's caret end.
    model.selectForComposition(3, 3);
    EXPECT_EQ(model.compose(u"\u00E9", 0, 0, true), EditOutcome::RefusedUnheld);
    EXPECT_EQ(model.heldSelection(), (TextSelection{{0, 1}, {0, 3}}));
    model.selectForComposition(3, 3);
    EXPECT_EQ(model.compose(u"x", 0, 0, false), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "axd");
    EXPECT_EQ(model.heldSelection(), std::nullopt);

    // The hold ends where the caret moved away or the text changed.
    model.selectOffsets(0, 2);
    model.compose(u"", 0, 0, true);
    model.selectForComposition(1, 1);
    EXPECT_EQ(model.selection(), (TextSelection{{0, 1}, {0, 1}}));
    model.selectOffsets(0, 2);
    model.compose(u"", 0, 0, true);
    model.select(TextPosition{0, 3});
    model.insertTyped(u"y");
    EXPECT_EQ(model.heldSelection(), std::nullopt);

    // An input method may name the range it replaces around the caret,
    // clamped to the text.
    EditorModel named = modelWith("abc");
    named.selectForComposition(2, 2);
    EXPECT_EQ(named.compose(u"Z", -5, 4, false), EditOutcome::Changed);
    EXPECT_EQ(named.bytes(), "Z");
}

TEST(EditorInput, PastesAndDropsTakeTheExactBytesWhenTheyCome)
{
    EditorModel model = modelWith("ab");
    model.select(TextPosition{0, 1});
    EXPECT_EQ(model.paste({.bytes = "\n\x82\xA0", .text = u"\n?"}), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "a\n\x82\xA0" "b");
    EXPECT_EQ(model.paste({.bytes = std::nullopt, .text = u"\n"}), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "a\n\x82\xA0\r\nb");
    EXPECT_EQ(model.drop({0, 0}, {.bytes = "\r", .text = u"x"}, false), EditOutcome::Changed);
    EXPECT_EQ(model.drop({0, 0}, {.bytes = std::nullopt, .text = u"y"}, true), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "y\ra\n\x82\xA0\r\nb");
}

}  // namespace
}  // namespace tavlo::editor
