// The edits that reach the clipboard and the items a menu offers, through a
// clipboard of the test's own that may refuse what it is given.
#include "edit_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavlo::editor {
namespace {

constexpr std::size_t kLimit = 64;

class TestClipboard : public EditorClipboard {
public:
    bool put(const EditorClip& clip) override
    {
        ++puts;
        if (refuses) {
            return false;
        }
        held = Carried{clip.bytes, clip.text};
        return true;
    }
    std::optional<Carried> content() override { return held; }
    bool holdsText() override { return held.has_value(); }

    bool refuses = false;
    int puts = 0;
    std::optional<Carried> held;
};

EditorModel modelWith(const char* bytes, TextSelection selection)
{
    EditorModel model(kLimit);
    model.setBytes(bytes);
    model.select(selection);
    return model;
}

constexpr TextSelection kFirstTwo{{0, 0}, {0, 2}};
constexpr TextSelection kCaretAtEnd{{1, 1}, {1, 1}};

// A cut the clipboard refuses keeps the text; nothing selected puts nothing
// there; a paste tells the editor's own copy from text from elsewhere.
TEST(EditCommands, TheClipboardsEditsLoseNothing)
{
    TestClipboard clipboard;
    EditorModel model = modelWith("a\x81\nb", kFirstTwo);
    clipboard.refuses = true;
    EXPECT_EQ(carryOut(model, KeyEdit::Cut, clipboard), EditOutcome::RefusedByClipboard);
    EXPECT_TRUE(wantsBeep(EditOutcome::RefusedByClipboard));
    EXPECT_EQ(model.bytes(), "a\x81\nb");
    clipboard.refuses = false;
    EXPECT_EQ(carryOut(model, KeyEdit::Cut, clipboard), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "\nb");

    model.select(kCaretAtEnd);
    const int puts = clipboard.puts;
    EXPECT_EQ(carryOut(model, KeyEdit::Copy, clipboard), EditOutcome::Unchanged);
    EXPECT_EQ(carryOut(model, KeyEdit::Cut, clipboard), EditOutcome::Unchanged);
    EXPECT_EQ(clipboard.puts, puts);

    // The copy's exact bytes, then the same as text from elsewhere, whose
    // placeholder is left out.
    EXPECT_EQ(carryOut(model, KeyEdit::Paste, clipboard), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "\nba\x81");
    clipboard.held->bytes.reset();
    EXPECT_EQ(carryOut(model, KeyEdit::Paste, clipboard), EditOutcome::ChangedLeavingOut);
    EXPECT_EQ(model.bytes(), "\nba\x81" "a");
    clipboard.held.reset();
    EXPECT_EQ(carryOut(model, KeyEdit::Paste, clipboard), EditOutcome::Unchanged);

    EXPECT_EQ(carryOut(model, KeyEdit::Undo, clipboard), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "\nba\x81");
    model.select(TextSelection{{1, 0}, {1, 2}});
    EXPECT_EQ(carryOut(model, KeyEdit::DeleteSelection, clipboard), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "\n\x81");
    EXPECT_EQ(carryOut(model, KeyEdit::DeleteSelection, clipboard), EditOutcome::Unchanged);
}

// A menu offers what the engine can do: its history, not a toolkit's.
TEST(EditCommands, AMenuOffersWhatTheEngineCanDo)
{
    EditorModel model = modelWith("ab\r\nc", kFirstTwo);
    const auto offered = [&model](KeyEdit edit, bool clipboardHoldsText = false) {
        return offers(model, edit, clipboardHoldsText);
    };
    EXPECT_FALSE(offered(KeyEdit::Undo));
    EXPECT_FALSE(offered(KeyEdit::Redo));
    EXPECT_TRUE(offered(KeyEdit::Cut));
    EXPECT_TRUE(offered(KeyEdit::Copy));
    EXPECT_TRUE(offered(KeyEdit::DeleteSelection));
    EXPECT_TRUE(offered(KeyEdit::SelectAll));
    EXPECT_FALSE(offered(KeyEdit::Paste));
    EXPECT_TRUE(offered(KeyEdit::Paste, true));

    model.deleteSelection();
    EXPECT_TRUE(offered(KeyEdit::Undo));
    EXPECT_FALSE(offered(KeyEdit::Cut));
    EXPECT_FALSE(offered(KeyEdit::Copy));
    EXPECT_FALSE(offered(KeyEdit::DeleteSelection));
    model.undo();
    EXPECT_FALSE(offered(KeyEdit::Undo));
    EXPECT_TRUE(offered(KeyEdit::Redo));
    model.selectAll();
    EXPECT_FALSE(offered(KeyEdit::SelectAll));
    EXPECT_TRUE(offered(KeyEdit::Cut));
}

}  // namespace
}  // namespace tavlo::editor
