// The editor model that a backend's text box shows: every byte it was given
// comes back, edits next to every kind of break give known bytes, the byte
// limit and the characters CP932 lacks refuse edits whole without changing
// anything, undo and redo pass back through exact bytes, and a view kept up
// to date from the reported changes shows what the model holds.
#include "editor_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cp932.h"
#include "program_text.h"

namespace tavlo::editor {

namespace cp932 = platform::cp932;
namespace {

// The tests use the engine's own limit, so sizes such as kLimit - 4 follow it when it changes.
constexpr std::size_t kLimit = kEditorTextLimit;
// A fixed seed repeats the same texts and edits from run to run on one toolchain, so a failing
// step number can be reproduced.
constexpr unsigned kRandomSeed = 16;
constexpr int kRandomTexts = 300;
// The view test undoes all of these at its end and expects the opening bytes, so the history must
// still hold each step that changed the text.
constexpr int kRandomEdits = 4000;

std::string cp932Of(std::u16string_view text) { return cp932::encode(text); }

// A text over the limit fails the test here through the EXPECT, but the model is still returned
// and the test runs on with it.
EditorModel modelWith(std::string_view bytes, std::size_t limit = kLimit)
{
    EditorModel model(limit);
    EXPECT_TRUE(model.setBytes(bytes));
    return model;
}

// A lone caret is a selection whose two ends are the same position.
TextSelection at(std::size_t line, std::size_t column) { return {{line, column}, {line, column}}; }
// The first position is the anchor and the second the caret, so from(3, 1, 0, 1) is a selection
// made backward. Undo has to give back that direction too, since the selections are compared end
// by end.
TextSelection from(std::size_t line, std::size_t column, std::size_t toLine, std::size_t toColumn)
{
    return {{line, column}, {toLine, toColumn}};
}

// Everything a refused or unchanged edit must leave as it was.
struct Snapshot {
    std::string bytes;
    TextSelection selection;
    // Catches an edit that changes the text and puts it back, which the bytes alone would not
    // show. Moving the selection must not count as a revision: NothingToDeleteChangesNothing
    // selects elsewhere and back and still expects an equal snapshot.
    std::uint64_t revision;
    bool canUndo;
    bool canRedo;

    explicit Snapshot(const EditorModel& m)
        : bytes(m.bytes()), selection(m.selection()), revision(m.revision()), canUndo(m.canUndo()),
          canRedo(m.canRedo())
    {
    }
    // Compares all five members, so a member added here is at once part of what a refusal must
    // leave alone.
    bool operator==(const Snapshot&) const = default;
};

// Checks the model's separate views of one text against each other: bytes, lines, counts, shown
// text and offsets. A failed ASSERT only returns from this function, which is why it returns void
// and why callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
void expectConsistent(const EditorModel& model)
{
    const std::string bytes = model.bytes();
    ASSERT_EQ(bytes, joinLines(model.lines()));
    ASSERT_EQ(model.byteCount(), bytes.size());
    ASSERT_LE(model.byteCount(), model.byteLimit());
    const std::u16string shown = model.shownText();
    ASSERT_EQ(shown.size(), model.shownLength());
    // A break is shown as one LF whichever kind it is, and a CR that is not part of a break as a
    // placeholder, so no CR may reach the view.
    ASSERT_EQ(shown.find(u'\r'), std::u16string::npos);
    for (std::size_t line = 0; line < model.lineCount(); ++line) {
        const std::size_t start = model.lineOffset(line);
        ASSERT_EQ(shown.substr(start, model.lineText(line).size()), model.lineText(line));
        ASSERT_EQ(model.positionAt(start), (TextPosition{line, 0}));
        const TextPosition end{line, model.lineText(line).size()};
        // The end of a line has to map back to that line and not to the start of the next. In
        // "ab\ncd" offset 2 is {0, 2} and offset 3 is {1, 0}, with the break between them.
        ASSERT_EQ(model.positionAt(model.offsetOf(end)), end);
    }
}

TEST(EditorModel, GivesBackEveryByteItWasGiven)
{
    // The text with NUL bytes needs its length given, because a std::string built from a plain
    // literal would stop at the first NUL.
    std::vector<std::string> texts = {
        "",
        "\r\n",
        "\n",
        "\r",
        "\r\r\n",
        "\n\r\n\n\r",
        "a\n\r\nb\r",
        std::string("a\0b\0", 4),
        "\x80\xA0\xFD\xFE\xFF",
        "\x81",          // a lead byte at the end
        "\x81\r\n\x9F\n", // lead bytes before each kind of break
        "\xB1\xB2\xDF\n\xA1",  // half-width kana
        "\xED\x40\xFA\x5C",    // duplicate codes that encode elsewhere
        "mov a,\t1\x7F\x1F\x0C\x0B\x01 \x5C\x7E",
    };
    std::mt19937 random(kRandomSeed);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> anyByte(0, 255);
    // Both ends are included, so a text may be empty or fill the limit exactly, and setBytes must
    // accept either.
    std::uniform_int_distribution<std::size_t> length(0, kLimit);
    for (int i = 0; i < kRandomTexts; ++i) {
        std::string bytes(length(random), '\0');
        for (char& b : bytes) {
            // One byte in four is made a break byte, half of them CR and half LF. Evenly drawn
            // bytes would seldom give CR LF pairs, runs of breaks or a lead byte just before a
            // break, which are the hard cases.
            b = kind(random) == 0 ? (kind(random) < 2 ? '\r' : '\n') : static_cast<char>(anyByte(random));
        }
        texts.push_back(std::move(bytes));
    }
    for (const std::string& bytes : texts) {
        EditorModel model(kLimit);
        // Gives the model a text and an undo step first, so the checks below show that setBytes
        // replaces the one and drops the other.
        model.insertTyped(u"old text");
        ASSERT_TRUE(model.setBytes(bytes));
        ASSERT_EQ(model.bytes(), bytes);
        ASSERT_NO_FATAL_FAILURE(expectConsistent(model));
        // Only an LF ends a line, with or without a CR before it. "\n\r\n\n\r" has three LFs and
        // so four lines, the last holding a lone CR.
        EXPECT_EQ(model.lineCount(), static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
        EXPECT_FALSE(model.canUndo());
        EXPECT_EQ(model.selection(), at(0, 0));

        // The model's own copy carries the bytes into another model.
        model.selectAll();
        EditorModel other(kLimit);
        // Pasting no bytes at a lone caret reports Unchanged, so the empty text needs its own
        // expected outcome.
        ASSERT_EQ(other.pasteBytes(model.copy().bytes), bytes.empty() ? EditOutcome::Unchanged : EditOutcome::Changed);
        ASSERT_EQ(other.bytes(), bytes);

        // So does the text as a text box that keeps both break kinds holds
        // it, given back as a whole new text.
        EditorModel set(kLimit);
        // setText has to take placeholders back as the bytes they stand for, unlike pasteText,
        // which leaves them out. Without that, texts holding stray lead bytes or lone CRs could
        // not make this round trip.
        ASSERT_TRUE(set.setText(withTheirBreaks(model.lines())));
        ASSERT_EQ(set.bytes(), bytes);
    }
}

TEST(EditorModel, KeepsTheBytesUpToTheLimit)
{
    // The text is two bytes over the limit, and the limit falls between the CR and the LF: kLimit
    // - 1 letters, then the CR as the last byte that fits.
    std::string bytes(kLimit - 1, 'a');
    bytes += "\r\nb";
    EditorModel model(kLimit);
    // False means that the text was cut, not refused: the model now holds the first kLimit bytes.
    EXPECT_FALSE(model.setBytes(bytes));
    // The CR of the cut break stays a lone CR.
    EXPECT_EQ(model.bytes(), bytes.substr(0, kLimit));
    EXPECT_EQ(model.lineCount(), 1u);
    // The same cut bytes given again are exactly at the limit, which still counts as fitting.
    EXPECT_TRUE(model.setBytes(bytes.substr(0, kLimit)));
}

// A text given as shown, as another program sets a text box's, is taken
// as the bytes it stands for or refused whole.
TEST(EditorModel, TakesATextAsShownAsItsBytesOrNotAtAll)
{
    // The limit for these cases is 8 bytes, not characters. "abcdefg" and one double-byte
    // character are 8 characters but 9 bytes, so that text is refused.
    const struct Case {
        const char* name;
        std::u16string text;
        std::optional<std::string> bytes;  // nullopt: refused
    } cases[] = {
        {"both break kinds and a placeholder", u"x\ny\r\nz\uF781", "x\ny\r\nz\x81"},
        {"Japanese", u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
        {"up to the limit", std::u16string(8, u'x'), std::string(8, 'x')},
        {"past the limit", std::u16string(9, u'x'), std::nullopt},
        {"a double-byte character past the limit", u"abcdefg\u3042", std::nullopt},
        {"an emoji", u"x\U0001F600", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The typed letter leaves an undo step. A text that is taken must drop it, while a refused
        // one must keep it, which the snapshot checks along with the old bytes.
        EditorModel model = modelWith("<>", 8);
        model.insertTyped(u"q");
        const Snapshot before(model);
        EXPECT_EQ(model.setText(c.text), c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(model.bytes(), *c.bytes);
            EXPECT_FALSE(model.canUndo());
        } else {
            EXPECT_EQ(Snapshot(model), before);
        }
    }
}

// A toolkit that tells only the ends of its selection keeps the direction
// the model knows, whichever end moved.
TEST(EditorModel, ASelectionToldByItsEndsKeepsTheAnchorItHas)
{
    // In "abcd\r\nef" these are the places after the "a", before the "d" and at the end of the
    // text, in that order.
    const TextPosition a{0, 1};
    const TextPosition b{0, 3};
    const TextPosition c{1, 2};
    // If either told end is the known anchor, it stays the anchor and the other end becomes the
    // caret. With {c, b} known and a and c told, c stays and the result is {c, a}. If neither is,
    // the earlier end becomes the anchor, whatever order they were told in.
    const struct Case {
        const char* name;
        TextSelection known;
        TextPosition first;
        TextPosition second;
        TextSelection expected;
    } cases[] = {
        {"extended backward from a caret", {b, b}, a, b, {b, a}},
        {"extended forward from a caret", {a, a}, a, b, {a, b}},
        {"the same range backward, told in either order", {b, a}, b, a, {b, a}},
        {"a backward one grown across a line", {c, b}, a, c, {c, a}},
        {"neither end the anchor", {{0, 0}, {0, 0}}, b, a, {a, b}},
        {"clamped into the text", {a, a}, a, {9, 9}, {a, {1, 2}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        EditorModel model = modelWith("abcd\r\nef");
        model.select(t.known);
        model.selectEnds(t.first, t.second);
        EXPECT_EQ(model.selection(), t.expected);
    }
}

using Edit = std::function<EditOutcome(EditorModel&)>;

// These helpers capture their argument by value, because the edit is kept in a case table and runs
// long after the argument is gone.
Edit typed(std::u16string text)
{
    return [text](EditorModel& m) { return m.insertTyped(text); };
}
Edit pasted(std::u16string text)
{
    return [text](EditorModel& m) { return m.pasteText(text); };
}
Edit backward(DeleteUnit unit = DeleteUnit::Character)
{
    return [unit](EditorModel& m) { return m.deleteBackward(unit); };
}
Edit forward(DeleteUnit unit = DeleteUnit::Character)
{
    return [unit](EditorModel& m) { return m.deleteForward(unit); };
}
const Edit kReturn = [](EditorModel& m) { return m.insertLineBreak(); };

// One edit from a selection in known bytes, and what it must give: the
// bytes, the caret, and for placeholders an edit has completed, what the
// caret's line then shows.
TEST(EditorModel, EditsNextToEveryKindOfBreakGiveKnownBytes)
{
    // Placeholders stand for single bytes that have no character of their own where they are: 0x81
    // shows as U+F781 and a lone CR as U+F70D.
    constexpr char16_t kLead81 = cp932::placeholderFor(0x81);
    constexpr char16_t kLoneCr = cp932::placeholderFor('\r');
    // Columns count shown characters, and an edit can change how its neighbours pair up. After a
    // lone \x81 the caret is at column 1; typing @ makes the bytes \x81\x40, which is the one
    // character U+3000, so the caret is still at column 1. The other way round, \xED\x40 takes two
    // columns, and Backspace from column 1 removes only the \xED.
    const struct Case {
        const char* name;
        std::string bytes;
        TextSelection selection;
        Edit edit;
        std::string after;
        TextPosition caret;
        // The default lets a case leave this out, and then only its bytes and caret are checked.
        std::optional<std::u16string> shown = std::nullopt;
    } kCases[] = {
        {"Delete takes a bare LF", "ab\ncd\r\n", at(0, 2), forward(), "abcd\r\n", {0, 2}},
        {"Delete takes a CR LF whole", "ab\r\ncd\n", at(0, 2), forward(), "abcd\n", {0, 2}},
        {"Backspace takes a bare LF", "ab\ncd", at(1, 0), backward(), "abcd", {0, 2}},
        {"Backspace takes a CR LF whole", "ab\r\ncd", at(1, 0), backward(), "abcd", {0, 2}},
        {"joining keeps the lower line's break", "a\r\n\nb", at(0, 1), forward(), "a\nb", {0, 1}},
        {"an empty line's break goes with it", "l0\nl1\r\nl2\n", from(1, 0, 2, 0), forward(), "l0\nl2\n", {1, 0}},
        {"Return types CR LF on a bare LF line", "abcd\nef", at(0, 2), kReturn, "ab\r\ncd\nef", {1, 0}},
        {"Return at a bare LF line's end", "ab\ncd", at(0, 2), kReturn, "ab\r\n\ncd", {1, 0}},
        {"Return at the end of the text", "ab\n", at(1, 0), kReturn, "ab\n\r\n", {2, 0}},
        {"typing before a lone CR", "a\rb", at(0, 1), typed(u"x"), "ax\rb", {0, 2}},
        {"typing after a lone CR before a break", "a\r\r\nb", at(0, 2), typed(u"x"), "a\rx\r\nb", {0, 3}},
        {"Backspace takes a lone CR alone", "a\r\r\nb", at(0, 2), backward(), "a\r\nb", {0, 1}},
        {"typing over a selection across breaks", "l0\nl1\r\nl2\nl3", from(3, 1, 0, 1), typed(u"Q"), "lQ3", {0, 2}},
        {"every typed break is CR LF", "ab", at(0, 1), typed(u"1\n2\r3\r\n"), "a1\r\n2\r\n3\r\nb", {3, 0}},
        {"typed text reads as what it saves as", "", at(0, 0), typed(u"\u00A5\u203E"), "\\~", {0, 2}},
        {"a paste leaves out what CP932 lacks", "ab", at(0, 1), pasted(u"p\nq\U0001F600\uF781"), "ap\r\nqb",
         {1, 1}},
        {"a lead byte and a typed @ read as one character", "x\n\x81", at(1, 1), typed(u"@"), "x\n\x81\x40",
         {1, 1}, u"\u3000"},
        {"half of a duplicate code reads as itself", "\xED\x40", at(0, 1), backward(), "\x40", {0, 0}, u"@"},
        {"joining a lead byte to the next line", "\x81\n@", at(1, 0), backward(), "\x81\x40", {0, 1}, u"\u3000"},
        {"a placeholder deletes as one character", "a\x81\x01", at(0, 3), backward(), "a\x81", {0, 2},
         std::u16string{u'a', kLead81}},
        {"a lone CR is shown as its placeholder", "\r\n\r", at(1, 0), typed(u"a"), "\r\na\r", {1, 1},
         std::u16string{u'a', kLoneCr}},
        {"a word back: the word and the space before the caret", "ab cd,ef  gh", at(0, 10),
         backward(DeleteUnit::Word), "ab cd,gh", {0, 6}},
        {"a word back: a mark alone", "ab cd,", at(0, 6), backward(DeleteUnit::Word), "ab cd", {0, 5}},
        {"a word back at a line's start: only the break", "ab\ncd", at(1, 0), backward(DeleteUnit::Word), "abcd",
         {0, 2}},
        {"a word back: white space up to the line's start", "ab  \n  cd", at(1, 2), backward(DeleteUnit::Word),
         "ab  \ncd", {1, 0}},
        {"a word back: a Japanese run is one word", cp932Of(u"x 日本語テスト"), at(0, 8),
         backward(DeleteUnit::Word), "x ", {0, 2}},
        {"a word on: the word and the space after it", "ab  cd", at(0, 0), forward(DeleteUnit::Word), "cd", {0, 0}},
        {"a word on at a line's end: only the break", "ab\ncd", at(0, 2), forward(DeleteUnit::Word), "abcd", {0, 2}},
        {"to the line's start", "abc def\ngh", at(0, 5), backward(DeleteUnit::Line), "ef\ngh", {0, 0}},
        {"to the line's end", "abc def\ngh", at(0, 2), forward(DeleteUnit::Line), "ab\ngh", {0, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EditorModel model = modelWith(c.bytes);
        model.select(c.selection);
        const EditOutcome outcome = c.edit(model);
        // changedText is used and not a comparison with Changed, since a paste that drops a
        // character reports ChangedLeavingOut and is still an edit.
        EXPECT_TRUE(changedText(outcome));
        EXPECT_EQ(model.bytes(), c.after);
        EXPECT_EQ(model.selection(), (TextSelection{c.caret, c.caret}));
        if (c.shown) {
            EXPECT_EQ(model.lineText(c.caret.line), *c.shown);
        }
        ASSERT_NO_FATAL_FAILURE(expectConsistent(model));
        // One step back gives the bytes and the selection it started from.
        EXPECT_EQ(model.undo(), EditOutcome::Changed);
        EXPECT_EQ(model.bytes(), c.bytes);
        EXPECT_EQ(model.selection(), c.selection);
        // One undo has to empty the history, so typing several lines at once or replacing a
        // selection across breaks must be a single step.
        EXPECT_FALSE(model.canUndo());
    }
}

TEST(EditorModel, NothingToDeleteChangesNothing)
{
    EditorModel model = modelWith("ab\ncd");
    // Takes whatever report opening the text may have left, so that the last check sees only what
    // the edits below told the view.
    model.takeShownChange();
    const Snapshot start(model);
    // The caret is at the start of the text here, so nothing lies before it for either unit.
    EXPECT_EQ(model.deleteBackward(), EditOutcome::Unchanged);
    EXPECT_EQ(model.deleteBackward(DeleteUnit::Word), EditOutcome::Unchanged);
    EXPECT_EQ(model.deleteSelection(), EditOutcome::Unchanged);
    // Now the caret is at the end of the last line, which has no break to take.
    model.select(at(1, 2));
    EXPECT_EQ(model.deleteForward(DeleteUnit::Line), EditOutcome::Unchanged);
    EXPECT_EQ(model.insertTyped(u""), EditOutcome::Unchanged);
    EXPECT_EQ(model.undo(), EditOutcome::Unchanged);
    EXPECT_EQ(model.redo(), EditOutcome::Unchanged);
    // The selection is part of the snapshot, so the caret has to go back to where it was before
    // the two are compared.
    model.select(at(0, 0));
    EXPECT_EQ(Snapshot(model), start);
    EXPECT_FALSE(model.takeShownChange().has_value());
}

// Each refusal is checked against the same full model: nothing may change,
// not the bytes, the selection, the undo history or what the view is told.
TEST(EditorModel, RefusalsLeaveEverythingAsItWas)
{
    std::string full;
    for (int i = 0; full.size() < kLimit; ++i) {
        // Every third line ends in a bare LF and the others in CR LF, so positions are tested in a
        // text of mixed breaks.
        full += "line " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
    }
    full.resize(kLimit);
    const struct Case {
        const char* name;
        // How many bytes are free before the edit. Lengths count as bytes to be stored: the paste
        // u"0123\n567" has 8 characters, but its LF is stored as CR LF, so it needs 9 bytes and
        // does not fit in 8.
        std::size_t room;
        TextSelection selection;
        Edit edit;
        // A commit over a selection may use the bytes it replaces. In from(5, 2, 5, 3) that is one
        // byte for two double-byte characters, so three more are needed and none are free.
        EditOutcome outcome;
    } kCases[] = {
        {"a key at the limit", 0, at(5, 2), typed(u"x"), EditOutcome::RefusedTooLong},
        {"Return with one byte of room", 1, at(5, 2), kReturn, EditOutcome::RefusedTooLong},
        {"a double-byte character with one byte of room", 1, at(5, 2), typed(u"あ"), EditOutcome::RefusedTooLong},
        {"a commit over a selection too short for it", 0, from(5, 2, 5, 3),
         [](EditorModel& m) { return m.commitComposition(u"日本"); }, EditOutcome::RefusedTooLong},
        {"a paste one byte too long", 8, at(1, 0), pasted(u"0123\n567"), EditOutcome::RefusedTooLong},
        {"our own copy one byte too long", 3, at(1, 0),
         [](EditorModel& m) { return m.pasteBytes("\x81\n\r\n"); }, EditOutcome::RefusedTooLong},
        {"a key CP932 lacks", 100, from(1, 0, 2, 1), typed(u"a\U0001F600"), EditOutcome::RefusedUnheld},
        {"a typed placeholder", 100, at(1, 0), typed(u"a\uF781"), EditOutcome::RefusedUnheld},
        {"a commit with a character CP932 lacks", 100, from(1, 0, 1, 2),
         [](EditorModel& m) { return m.commitComposition(u"\u2661\u3042"); }, EditOutcome::RefusedUnheld},
        {"a commit over a range, refused", 100, from(1, 0, 1, 2),
         [](EditorModel& m) { return m.commitComposition(u"\U0001F600", from(2, 0, 2, 1)); },
         EditOutcome::RefusedUnheld},
        {"a paste of nothing CP932 holds keeps the selection", 100, from(1, 0, 1, 3), pasted(u"\U0001F600"),
         EditOutcome::RefusedUnheld},
        {"a drop with a character CP932 lacks", 100, from(1, 0, 1, 3),
         [](EditorModel& m) { return m.dropText({0, 0}, u"d\U0001F600"); }, EditOutcome::RefusedUnheld},
        {"a drop too long", 8, at(1, 0), [](EditorModel& m) { return m.dropText({0, 0}, u"012345678"); },
         EditOutcome::RefusedTooLong},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // An undo step and a redo step, to see that neither is lost, leave
        // `room` bytes free.
        EditorModel model = modelWith(full.substr(0, kLimit - c.room - 1));
        model.select(at(0, 0));
        model.insertTyped(u"x");
        model.deleteBackward();
        // Brings the letter back. That leaves its insertion to undo and its deletion to redo, and
        // the text is one byte longer than it was opened, which is the byte taken off above.
        model.undo();
        ASSERT_TRUE(model.canUndo() && model.canRedo());
        model.select(c.selection);
        // Must come after the setup edits, whose report would otherwise be taken for one from the
        // refused edit.
        model.takeShownChange();
        const Snapshot before(model);
        EXPECT_EQ(c.edit(model), c.outcome);
        EXPECT_EQ(Snapshot(model), before);
        EXPECT_FALSE(model.takeShownChange().has_value());
    }
}

TEST(EditorModel, FillsExactlyToTheLimit)
{
    // Leaves room for exactly one typed break of two bytes and one double-byte character.
    const std::string text(kLimit - 4, 'a');
    EditorModel model = modelWith(text);
    model.select(at(0, 1));
    EXPECT_EQ(model.insertLineBreak(), EditOutcome::Changed);
    EXPECT_EQ(model.insertTyped(u"あ"), EditOutcome::Changed);
    EXPECT_EQ(model.byteCount(), kLimit);
    EXPECT_EQ(model.insertTyped(u"b"), EditOutcome::RefusedTooLong);
    // A replaced selection makes room for what replaces it.
    model.select(from(1, 0, 1, 1));
    // The selected double-byte character frees two bytes, just enough for this one, though the
    // text is full. The two single-byte letters below fit in the same way.
    EXPECT_EQ(model.commitComposition(u"\u5B57"), EditOutcome::Changed);
    EXPECT_EQ(model.byteCount(), kLimit);
    model.select(from(1, 0, 1, 1));
    EXPECT_EQ(model.insertTyped(u"bc"), EditOutcome::Changed);
    EXPECT_EQ(model.byteCount(), kLimit);

    // A paste with room for what CP932 holds of it goes in without the rest.
    EditorModel room = modelWith(std::string(kLimit - 3, 'a'));
    // The length is counted after leaving out what cannot be held: the emoji goes, and "x" with a
    // break stored as CR LF takes exactly the 3 free bytes.
    EXPECT_EQ(room.pasteText(u"\U0001F600x\n"), EditOutcome::ChangedLeavingOut);
    EXPECT_EQ(room.byteCount(), kLimit);
    EXPECT_EQ(room.bytes().substr(0, 3), "x\r\n");
}

TEST(EditorModel, AnInputMethodMayReplaceTextBeforeTheCaret)
{
    EditorModel model = modelWith("ab");
    model.select(at(0, 2));
    // The range is replaced in place of the selection, which here is a lone caret. The new
    // character is two bytes but one column, so the caret ends at column 2.
    EXPECT_EQ(model.commitComposition(u"字", from(0, 1, 0, 2)), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "a" + cp932Of(u"字"));
    EXPECT_EQ(model.selection(), at(0, 2));
    // An empty commit over a range removes it.
    EXPECT_EQ(model.commitComposition(u"", from(0, 0, 0, 1)), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), cp932Of(u"字"));
}

TEST(EditorModel, CopyCarriesExactBytesAndPlainTextWithLfBreaks)
{
    const std::string bytes = "\x81\n\x82\xA0\r\r\n\xFF\x01\n";
    EditorModel model = modelWith(bytes);
    model.selectAll();
    const EditorClip clip = model.copy();
    EXPECT_EQ(clip.bytes, bytes);
    EXPECT_EQ(clip.text, model.shownText());
    // Three breaks: the lone CR before the CR LF on the second line is a placeholder in this text
    // and not a line end.
    EXPECT_EQ(std::count(clip.text.begin(), clip.text.end(), u'\n'), 3);

    EditorModel other(kLimit);
    EXPECT_EQ(other.pasteBytes(clip.bytes), EditOutcome::Changed);
    EXPECT_EQ(other.bytes(), bytes);
    // As plain text, the placeholders are characters CP932 cannot hold.
    EXPECT_EQ(other.pasteText(clip.text), EditOutcome::ChangedLeavingOut);
    // The second copy has lost the bytes \x81, \xFF and \x01 and the lone CR. Left are a break,
    // the double-byte character and two more breaks, each stored as CR LF whatever it was before.
    EXPECT_EQ(other.bytes(), bytes + "\r\n\x82\xA0\r\n\r\n");

    // A cut across breaks, pasted back where it was, restores every byte.
    model.select(from(1, 1, 3, 0));
    const EditorClip cut = model.cut();
    // The cut starts after the double-byte character and so takes the lone CR, the CR LF, the
    // whole next line and its LF.
    EXPECT_EQ(cut.bytes, "\r\r\n\xFF\x01\n");
    EXPECT_EQ(model.bytes(), "\x81\n\x82\xA0");
    EXPECT_EQ(model.selection(), at(1, 1));
    EXPECT_EQ(model.pasteBytes(cut.bytes), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), bytes);
    EXPECT_EQ(model.selection(), at(3, 0));

    model.select(at(0, 0));
    // With a lone caret there is nothing to copy or cut, so both clips are empty and the text
    // stays as it is.
    EXPECT_EQ(model.copy().bytes, "");
    EXPECT_EQ(model.cut().text, u"");
    EXPECT_EQ(model.bytes(), bytes);
}

TEST(EditorModel, DropsGoWhereTheyAreDroppedWhole)
{
    EditorModel model = modelWith("ab\ncd");
    model.select(from(0, 0, 0, 1));
    // A drop goes in at its target and does not replace the selection: the selected "a" stays. As
    // this is plain text, its LF is stored as CR LF.
    EXPECT_EQ(model.dropText({1, 1}, u"x\ny"), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "ab\ncx\r\nyd");
    EXPECT_EQ(model.selection(), at(2, 1));
    // Dropped bytes go in unchanged, so this LF stays bare, in contrast to the text drop above.
    EXPECT_EQ(model.dropBytes({0, 2}, "\n\x81"), EditOutcome::Changed);
    EXPECT_EQ(model.bytes(), "ab\n\x81\ncx\r\nyd");
}

// A drag within the editor moves the exact text, breaks and all, as one
// undo step; the target is found by its place in the bytes, also where
// taking the selection away joins a lead byte to the character after it,
// and where that join pairs the bytes after the seam differently, so that
// the target falls inside a character of the text left behind.
TEST(EditorModel, MovesTheSelectionAsOneUndoStep)
{
    // In the fourth case the target {0, 4} is at byte 4, and taking "!!" away makes it byte 2.
    // What is left is \x81@ as one character and then "z", so byte 2 is before the "z", while
    // column 4 - 2 = 2 would be after it. In the last case the target becomes byte 3 of
    // \x81\x81\x81@, inside the second pair, and the space goes in there, splitting that pair.
    const struct {
        const char* bytes;
        TextSelection selection;
        TextPosition to;
        const char* after;
        TextPosition caret;
    } kCases[] = {
        {"ab\ncd\r\nef", from(0, 1, 1, 1), {2, 1}, "ad\r\neb\ncf", {2, 1}},
        {"ab\ncd\r\nef", from(2, 2, 2, 0), {0, 0}, "efab\ncd\r\n", {0, 2}},
        {"ab\ncd\r\nef", from(1, 0, 1, 2), {2, 0}, "ab\n\r\ncdef", {2, 2}},
        {"\x81!!@z", from(0, 1, 0, 3), {0, 4}, "\x81@!!z", {0, 3}},
        {"\x81 \x81\x81@", from(0, 1, 0, 2), {0, 3}, "\x81\x81\x81 @", {0, 3}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.after);
        EditorModel model = modelWith(c.bytes);
        model.select(c.selection);
        EXPECT_EQ(model.moveSelection(c.to), EditOutcome::Changed);
        EXPECT_EQ(model.bytes(), c.after);
        EXPECT_EQ(model.selection(), (TextSelection{c.caret, c.caret}));
        ASSERT_NO_FATAL_FAILURE(expectConsistent(model));
        EXPECT_EQ(model.undo(), EditOutcome::Changed);
        EXPECT_EQ(model.bytes(), c.bytes);
        // The second case is selected backward, so undo has to restore which end was the caret as
        // well as the range.
        EXPECT_EQ(model.selection(), c.selection);
        EXPECT_FALSE(model.canUndo());
    }
    EditorModel model = modelWith("abc");
    model.select(from(0, 0, 0, 2));
    // A target inside the selection would put the text back where it was, so it must count as no
    // edit.
    EXPECT_EQ(model.moveSelection({0, 1}), EditOutcome::Unchanged);
    model.select(at(0, 1));
    EXPECT_EQ(model.moveSelection({0, 3}), EditOutcome::Unchanged);
    EXPECT_EQ(model.bytes(), "abc");
}

// Each script starts from the same text of mixed breaks and each edit must
// give known bytes; undoing every step passes back through each state in
// turn to the exact bytes it started from, and redoing through them again.
TEST(EditorModel, UndoAndRedoPassThroughExactBytes)
{
    const std::string kStart = "l0\nl1\r\nl2\nl3\r\n\x82\xA0\x81\n\rz";
    struct Step {
        // Without a selection the edit starts where the last one left the caret, as the typed "x"
        // does right after a Backspace.
        std::optional<TextSelection> select;
        Edit edit;
        std::string bytes;
    };
    // cut gives back a clip and no outcome, so this reports Changed on its own; the check of the
    // bytes after the step is what tests it.
    const auto cut = [](EditorModel& m) {
        m.cut();
        return EditOutcome::Changed;
    };
    const auto paste = [](std::string bytes) {
        return [bytes](EditorModel& m) { return m.pasteBytes(bytes); };
    };
    const std::vector<Step> kSteps = {
        {at(0, 1), kReturn, "l\r\n0\nl1\r\nl2\nl3\r\n\x82\xA0\x81\n\rz"},
        {at(3, 2), kReturn, "l\r\n0\nl1\r\nl2\r\n\nl3\r\n\x82\xA0\x81\n\rz"},
        {at(2, 0), backward(), "l\r\n0l1\r\nl2\r\n\nl3\r\n\x82\xA0\x81\n\rz"},
        {std::nullopt, typed(u"x"), "l\r\n0xl1\r\nl2\r\n\nl3\r\n\x82\xA0\x81\n\rz"},
        {from(2, 0, 5, 0), cut, "l\r\n0xl1\r\n\x82\xA0\x81\n\rz"},
        {at(0, 1), paste("l2\r\n\nl3\r\n"), "ll2\r\n\nl3\r\n\r\n0xl1\r\n\x82\xA0\x81\n\rz"},
        {at(5, 2), forward(), "ll2\r\n\nl3\r\n\r\n0xl1\r\n\x82\xA0\x81\rz"},
        {from(0, 0, 5, 3), pasted(u"all"), "allz"},
    };
    EditorModel model = modelWith(kStart);
    // history[i] is the text before step i, and so history is one longer than the steps.
    // selections[i] is the selection that step i started from.
    std::vector<std::string> history = {kStart};
    std::vector<TextSelection> selections;
    for (const Step& step : kSteps) {
        if (step.select) {
            model.select(*step.select);
        }
        // Recorded after the step's own selection and before its edit, because that is what
        // undoing the step has to restore.
        selections.push_back(model.selection());
        ASSERT_TRUE(changedText(step.edit(model)));
        ASSERT_EQ(model.bytes(), step.bytes);
        history.push_back(step.bytes);
    }
    const TextSelection last = model.selection();
    // The index is compared before it is decremented, so the loop ends after step 0 without the
    // unsigned value wrapping.
    for (std::size_t i = kSteps.size(); i-- > 0;) {
        ASSERT_EQ(model.undo(), EditOutcome::Changed);
        ASSERT_EQ(model.bytes(), history[i]);
        ASSERT_EQ(model.selection(), selections[i]);
        ASSERT_NO_FATAL_FAILURE(expectConsistent(model));
    }
    EXPECT_EQ(model.undo(), EditOutcome::Unchanged);
    for (std::size_t i = 1; i < history.size(); ++i) {
        ASSERT_EQ(model.redo(), EditOutcome::Changed);
        ASSERT_EQ(model.bytes(), history[i]);
    }
    // Redoing the last step also has to put the caret where that edit had left it.
    EXPECT_EQ(model.selection(), last);
    EXPECT_EQ(model.redo(), EditOutcome::Unchanged);

    // A new edit after an undo drops what could have been redone; opening a
    // text drops the whole history.
    model.undo();
    model.insertTyped(u"q");
    EXPECT_FALSE(model.canRedo());
    model.setBytes("new");
    EXPECT_FALSE(model.canUndo());
}

TEST(EditorModel, OffsetsCountTheShownTextWithOneLfPerBreak)
{
    // The lines start at offsets 0, 3 and 4. The last one holds "cde", the lone CR and the stray
    // byte, which makes five columns.
    EditorModel model = modelWith("ab\r\n\ncde\r\xA0");
    EXPECT_EQ(model.shownText(), u"ab\n\ncde\uF70D\uF7A0");
    EXPECT_EQ(model.offsetOf({1, 0}), 3u);
    EXPECT_EQ(model.offsetOf({2, 4}), 8u);
    EXPECT_EQ(model.positionAt(2), (TextPosition{0, 2}));
    EXPECT_EQ(model.positionAt(4), (TextPosition{2, 0}));
    // Offsets and positions past the end are brought back to the end of the text and not refused.
    EXPECT_EQ(model.positionAt(100), (TextPosition{2, 5}));
    EXPECT_EQ(model.clamped({7, 9}), (TextPosition{2, 5}));
    model.selectOffsets(7, 1);
    // The first offset is the anchor and the second the caret, so 7 to 1 is a backward selection.
    // The start and end offsets below are in text order all the same.
    EXPECT_EQ(model.selection(), from(2, 3, 0, 1));
    EXPECT_EQ(model.selectionStartOffset(), 1u);
    EXPECT_EQ(model.selectionEndOffset(), 7u);
    EXPECT_EQ(model.shownLines(1, 5), u"\ncde\uF70D\uF7A0");
}

// A view that only applies the changes it is told of, by lines and by
// offsets, keeps showing what the model holds through random edits, undos
// and redos; the bytes stay within the limit throughout and undoing
// everything gives back the bytes the model was opened with.
TEST(EditorModel, AViewUpdatedFromTheChangesItIsToldOfShowsTheModel)
{
    std::mt19937 random(kRandomSeed);
    // The argument must be at least 1, since 0 - 1 would wrap to the largest size_t.
    const auto pick = [&random](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    };
    // Among these, the emoji cannot be held, the empty piece changes nothing, and "@" can complete
    // a lead byte before it into one character.
    const std::u16string pieces[] = {u"a", u"\r\n", u"\n", u"あ", u"x y", u"\U0001F600", u"", u"@", u"\u00A5"};
    // The text has 208 bytes and the limit below is 300, so only 92 are free and the random edits
    // can run into the limit.
    const std::string opened = "\x81\n\r\n\xFF\r" + std::string(200, 'z') + "\n\x82";
    constexpr std::size_t kSmallLimit = 300;
    EditorModel model = modelWith(opened, kSmallLimit);
    std::u16string viewText = model.shownText();
    // A second view takes only the least replacement of each change.
    std::u16string narrowView = viewText;
    std::vector<std::u16string> viewLines;
    for (const EditorLine& line : model.lines()) {
        viewLines.push_back(line.text);
    }
    // Both views were just filled from the model, so a report from before this point must not be
    // applied to them.
    model.takeShownChange();
    for (int i = 0; i < kRandomEdits; ++i) {
        // One more than the length, because the place after the last character is a valid offset
        // too.
        const std::size_t offsetRange = model.shownLength() + 1;
        // The anchor is drawn anew each time. The caret stays where the last edit left it three
        // times out of four, so edits also follow on from each other.
        model.selectOffsets(pick(offsetRange), pick(4) == 0 ? pick(offsetRange) : model.caretOffset());
        const std::u16string& piece = pieces[pick(std::size(pieces))];
        switch (pick(9)) {
        case 0: model.insertTyped(piece); break;
        case 1: model.pasteText(piece + piece); break;
        case 2: model.commitComposition(piece); break;
        // The draw of 0 to 2 is cast straight to DeleteUnit, so those values have to stay valid
        // units.
        case 3: model.deleteBackward(static_cast<DeleteUnit>(pick(3))); break;
        case 4: model.deleteForward(static_cast<DeleteUnit>(pick(3))); break;
        // The added lead byte can pair with the byte after the caret, which changes how text
        // beyond the pasted part is shown.
        case 5: model.pasteBytes(model.copy().bytes + "\x81"); break;
        case 6: model.cut(); break;
        case 7: model.undo(); break;
        default: model.redo(); break;
        }
        ASSERT_LE(model.byteCount(), kSmallLimit);
        // One time in three the report is left waiting, so the next one taken has to cover several
        // edits as a single change.
        if (pick(3) == 0) {
            continue;
        }
        if (const std::optional<ShownChange> change = model.takeShownChange()) {
            // shownEdit is given the old text of the changed range, which only the view still has.
            // It therefore has to be called before narrowView is changed.
            const ShownEdit edit =
                model.shownEdit(*change, std::u16string_view(narrowView).substr(change->from, change->removedLength));
            narrowView.replace(edit.from, edit.removedLength, edit.text);
            // The offset and removed length refer to the text as the view last had it, while the
            // line numbers are read from the model as it is now.
            viewText.replace(change->from, change->removedLength,
                             model.shownLines(change->firstLine, change->insertedLines));
            ASSERT_EQ(change->insertedLength, model.shownLines(change->firstLine, change->insertedLines).size());
            const auto first = viewLines.begin() + static_cast<std::ptrdiff_t>(change->firstLine);
            viewLines.erase(first, first + static_cast<std::ptrdiff_t>(change->removedLines));
            std::vector<std::u16string> inserted;
            for (std::size_t line = 0; line < change->insertedLines; ++line) {
                inserted.emplace_back(model.lineText(change->firstLine + line));
            }
            // The position is worked out again from begin(), since the erase above has invalidated
            // the iterator used for it.
            viewLines.insert(viewLines.begin() + static_cast<std::ptrdiff_t>(change->firstLine), inserted.begin(),
                             inserted.end());
        }
        // Also reached when nothing was reported, so a change that the model failed to tell of
        // shows up here.
        ASSERT_EQ(viewText, model.shownText()) << "after edit " << i;
        ASSERT_EQ(narrowView, viewText) << "after edit " << i;
        ASSERT_EQ(viewLines.size(), model.lineCount());
        ASSERT_NO_FATAL_FAILURE(expectConsistent(model));
    }
    // Refused edits left no steps, so undoing until none is left has to end at the exact bytes the
    // model was opened with.
    while (model.canUndo()) {
        model.undo();
    }
    EXPECT_EQ(model.bytes(), opened);
}

}  // namespace
}  // namespace tavlo::editor
