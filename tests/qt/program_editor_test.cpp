// The program editor and its gutter as real widgets, offscreen: the bytes
// that go in come out, typed and pasted text stays within what CP932 and the
// byte limit allow, undo keeps every line break's kind, and the view the
// editor reports is the one it shows.
#include "qt/program_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRawFont>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "cp932.h"
#include "qt/gutter.h"
#include "program_text.h"

namespace tavlo::platform {
namespace {

// The window is narrow but holds the tests' lines unwrapped, one block to a row, which the row
// counts below rely on.
constexpr int kEditorWidth = 320;
constexpr int kVisibleRows = 10;
// A fixed seed gives the same random texts on each run, so a failing text comes back when the test
// is run again.
constexpr unsigned kRandomSeed = 2024;
constexpr int kRandomTexts = 60;
constexpr int kLongLineCount = 300;
// A pixel whose qGray value is below this counts as ink, so the gutter test needs dark text on a
// light ground.
constexpr int kInk = 128;
// How long a test waits for the editor to do what it must; only a fault
// comes near it.
constexpr int kPatienceMs = 30000;

void settle()
{
    // Paints are posted; two rounds let a paint's own updates land too.
    QApplication::processEvents();
    QApplication::processEvents();
}

// Goes through UTF-16 and the program's own encoder, so an expectation built with it shows that
// the editor agrees with cp932::encode. Expectations written as raw bytes, such as \x82\xA0 for あ,
// check the encoding itself.
std::string utf8ToCp932(const char* utf8)
{
    const QString text = QString::fromUtf8(utf8);
    return cp932::encode({QStringView(text).utf16(), static_cast<std::size_t>(text.size())});
}

// Sends a commit with no pre-edit before it. sendEvent delivers at once, so the edit is done when
// this returns, and only painting may still be pending.
void commit(ProgramEditor& editor, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(&editor, &event);
}

// Columns count UTF-16 units in the block, not bytes: after あ, two bytes in CP932, the column is
// 1. The line must exist, because an invalid block reports position 0 and the cursor would land
// near the top of the text with no error. The editor's own caret does not move.
QTextCursor cursorAt(ProgramEditor& editor, int line, int column)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(editor.document()->findBlockByNumber(line).position() + column);
    return cursor;
}

void moveTo(ProgramEditor& editor, int line, int column)
{
    editor.setTextCursor(cursorAt(editor, line, column));
}

// The anchor stays where the editor's cursor already has it, so a moveTo must set it first. The
// target may lie before the anchor, which gives a backward selection.
void selectTo(ProgramEditor& editor, int line, int column)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(cursorAt(editor, line, column).position(), QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

// Replaces the clipboard, which the whole process shares, with plain text alone. Whatever an
// earlier cut or copy put there, exact bytes included, is gone afterwards.
void pastePlainText(ProgramEditor& editor, const QString& text)
{
    QApplication::clipboard()->setText(text);
    editor.paste();
}

// True when the editor accepted the drop, which tells a program the text
// was moved from to delete it there.
bool dropPlainText(ProgramEditor& editor, const QString& text)
{
    QMimeData dropped;
    dropped.setText(text);
    const QPoint at(5, 5);
    // A drag enters before it drops, as with a real pointer. Both events only point to the mime
    // data, so it has to outlive them. The spot is near the top left corner, so an accepted text
    // goes into the first visible line.
    QDragEnterEvent enter(at, Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &enter);
    QDropEvent drop(at, Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &drop);
    return drop.isAccepted();
}

std::string numberedLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "line " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
    }
    return text;
}

// GoogleTest builds a new fixture for each test, so no text, undo history or size carries over
// from one to the next. The clipboard does carry over, and a test that pastes fills it first.
class ProgramEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        // The half row on top of ten whole ones takes up whatever the editor keeps above its first
        // row, and is too little for an eleventh. Tests may therefore count on exactly
        // kVisibleRows whole rows until they resize the editor.
        editor.resize(kEditorWidth, editor.rowPitch() * kVisibleRows + editor.rowPitch() / 2);
        settle();
    }

    ProgramEditor editor{kEditorTextLimit};
};

TEST_F(ProgramEditorTest, GivesBackEveryByteItWasGiven)
{
    std::mt19937 random(kRandomSeed);
    std::uniform_int_distribution<int> kind(0, 3);
    // Zero is left out, so the random texts hold no NUL byte. The lengths run up to and including
    // the limit, which is why setProgramBytes must return true for all of them.
    std::uniform_int_distribution<int> anyByte(1, 255);
    std::uniform_int_distribution<int> length(0, kEditorTextLimit);
    std::vector<std::string> texts = {
        "",
        "\r\n",
        "\n\n\r\r\n",
        "mov a, 1\r\nend\n\xA0\x80\x7F\x1F\x0C\x0B\x01\t \x5C\x7E\r",
        // ED40 decodes but does not encode back to itself: two placeholders.
        utf8ToCp932("ＭＳ Ｐゴシック\r\nプログラム実行\n正常終了しました。\r\n①ⅰ㈱") + "\xED\x40\xFA\x5C",
    };
    for (int i = 0; i < kRandomTexts; ++i) {
        std::string bytes(static_cast<std::size_t>(length(random)), '\0');
        for (char& b : bytes) {
            // One byte in four is forced to be a CR or an LF, evenly split. Evenly drawn bytes
            // would seldom put the two side by side, and CR LF pairs, lone CRs and bare LFs all
            // have to come up.
            b = kind(random) == 0 ? (kind(random) < 2 ? '\r' : '\n') : static_cast<char>(anyByte(random));
        }
        texts.push_back(std::move(bytes));
    }
    for (const std::string& bytes : texts) {
        EXPECT_TRUE(editor.setProgramBytes(bytes));
        ASSERT_EQ(editor.programBytes(), bytes);
        EXPECT_EQ(editor.byteCount(), static_cast<int>(bytes.size()));
        // Only an LF ends a block, whether or not a CR stands before it; a lone CR stays inside
        // its line. "\n\n\r\r\n" has three LFs and so four blocks, the third holding one CR.
        EXPECT_EQ(editor.document()->blockCount(), std::count(bytes.begin(), bytes.end(), '\n') + 1);
        EXPECT_FALSE(editor.canUndo());
    }
}

TEST_F(ProgramEditorTest, KeepsOnlyTheFirstBytesOfAnOverlongText)
{
    std::string bytes(kEditorTextLimit - 1, 'a');
    // The limit falls between the CR and the LF: limit - 1 letters and the CR are kept, and the
    // LF, b and c are dropped. The cut goes by bytes alone and may leave half a break behind.
    bytes += "\r\nbc";
    EXPECT_FALSE(editor.setProgramBytes(bytes));
    EXPECT_EQ(editor.programBytes(), bytes.substr(0, kEditorTextLimit));
}

TEST_F(ProgramEditorTest, TypingAndComposingGiveTheirBytes)
{
    // The tab has to arrive as a byte of the text and not move the focus to another widget.
    QTest::keyClicks(&editor, "mov a,\t1");
    QTest::keyClick(&editor, Qt::Key_Return);
    commit(editor, QString::fromUtf8("プログラム実行"));
    QTest::keyClick(&editor, Qt::Key_Enter, Qt::KeypadModifier);
    // A plain Qt text widget answers Shift+Return with a line separator inside the same block.
    // Here it must give the same CR LF as Return and the keypad's Enter.
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
    // Each is read back as another character.
    commit(editor, QString::fromUtf8("\u00A5\u203E\u2014x"));
    QTest::keyClick(&editor, Qt::Key_Backspace);
    EXPECT_EQ(editor.programBytes(), "mov a,\t1\r\n" + utf8ToCp932("プログラム実行") + "\r\n\r\n\\~\x81\x5C");

    // An input method may replace text before the caret with its commit.
    editor.setProgramBytes("ab");
    editor.moveCursor(QTextCursor::End);
    QInputMethodEvent replace;
    // The range counts from the caret: start one character before it and replace one. With the
    // caret after "ab" that takes the b, and 字 lands behind the a.
    replace.setCommitString(QString::fromUtf8("字"), -1, 1);
    QApplication::sendEvent(&editor, &replace);
    EXPECT_EQ(editor.programBytes(), "a" + utf8ToCp932("字"));
}

TEST_F(ProgramEditorTest, ShortcutsTypeNoText)
{
    editor.setProgramBytes("abc");
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+End also drops the selection that Ctrl+A made. If it stayed, the paste would replace
    // abc with abc, and the result would look the same as if no paste had happened.
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.programBytes(), "abcabc");
    // Alt with a letter is the menu's, and types nothing where no menu
    // takes it, as on Windows.
    QTest::keyClick(&editor, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(editor.programBytes(), "abcabc");
}

// Each script starts from the same text of mixed breaks, and each edit in it
// must give known bytes. Undoing every step, then redoing them, must pass
// only through states the script went through, in order, and end where it
// started and where it ended.
TEST_F(ProgramEditorTest, EditsUndoAndRedoKeepEveryBreakKind)
{
    // Lines: l0 | LF l1 | CR LF l2 | LF l3 | CR LF (あ, lone lead byte) | LF (lone CR, z).
    const std::string kStart = "l0\nl1\r\nl2\nl3\r\n\x82\xA0\x81\n\rz";
    const std::string kKanji = utf8ToCp932("漢");
    using Action = std::function<void(ProgramEditor&)>;
    // One action on the editor. Steps without bytes only place the caret or the selection and add
    // nothing to the history that undo is checked against.
    struct Step {
        Action act;
        // The bytes after an edit; moves of the caret have none.
        std::optional<std::string> bytes;
    };
    struct Script {
        const char* name;
        std::vector<Step> steps;
    };
    const auto key = [](Qt::Key k) -> Action { return [k](ProgramEditor& e) { QTest::keyClick(&e, k); }; };
    const auto at = [](int line, int column) -> Step {
        return {[line, column](ProgramEditor& e) { moveTo(e, line, column); }, std::nullopt};
    };
    const auto to = [](int line, int column) -> Step {
        return {[line, column](ProgramEditor& e) { selectTo(e, line, column); }, std::nullopt};
    };
    const Action returnKey = key(Qt::Key_Return);
    const Action backspace = key(Qt::Key_Backspace);
    const Action deleteKey = key(Qt::Key_Delete);
    const Action cut = [](ProgramEditor& e) { e.cut(); };
    const Action paste = [](ProgramEditor& e) { e.paste(); };
    // A new break goes in as CR LF above the lower half, which keeps the line's old break: Return
    // inside "l0\n" gives "l\r\n0\n". A join removes just the break between the two lines:
    // Backspace before l1 drops the LF after l0 and leaves the CR LF after l1. The cut and paste
    // script relies on its own cut to fill the clipboard, and pastes at column 1, between あ and
    // the lone lead byte.
    const Script kScripts[] = {
        {"return splits bare LF lines",
         {at(0, 1),
          {returnKey, "l\r\n0\nl1\r\nl2\nl3\r\n\x82\xA0\x81\n\rz"},
          at(3, 2),
          {returnKey, "l\r\n0\nl1\r\nl2\r\n\nl3\r\n\x82\xA0\x81\n\rz"},
          at(2, 0),
          {returnKey, "l\r\n0\n\r\nl1\r\nl2\r\n\nl3\r\n\x82\xA0\x81\n\rz"},
          {[](ProgramEditor& e) { QTest::keyClicks(&e, "x"); }, "l\r\n0\n\r\nxl1\r\nl2\r\n\nl3\r\n\x82\xA0\x81\n\rz"}}},
        {"backspace and delete join lines",
         {at(1, 0),
          {backspace, "l0l1\r\nl2\nl3\r\n\x82\xA0\x81\n\rz"},
          at(1, 2),
          {deleteKey, "l0l1\r\nl2l3\r\n\x82\xA0\x81\n\rz"},
          {key(Qt::Key_End), std::nullopt},
          {deleteKey, "l0l1\r\nl2l3\x82\xA0\x81\n\rz"},
          at(0, 4),
          {deleteKey, "l0l1l2l3\x82\xA0\x81\n\rz"}}},
        // Qt joins these by dropping the upper block, format and all.
        {"removing whole and empty lines keeps the break above them",
         {at(1, 0), to(2, 0),
          {deleteKey, "l0\nl2\nl3\r\n\x82\xA0\x81\n\rz"},
          at(1, 2),
          {returnKey, "l0\nl2\r\n\nl3\r\n\x82\xA0\x81\n\rz"},
          {deleteKey, "l0\nl2\r\nl3\r\n\x82\xA0\x81\n\rz"},
          at(1, 0), to(1, 2),
          {deleteKey, "l0\n\r\nl3\r\n\x82\xA0\x81\n\rz"},
          at(2, 0),
          {backspace, "l0\nl3\r\n\x82\xA0\x81\n\rz"}}},
        {"typing over a selection across breaks",
         {at(0, 1), to(3, 1),
          {[](ProgramEditor& e) { QTest::keyClicks(&e, "Q"); }, "lQ3\r\n\x82\xA0\x81\n\rz"},
          at(1, 2), to(2, 0),
          {returnKey, "lQ3\r\n\x82\xA0\x81\r\n\rz"}}},
        {"cut and paste carry the exact bytes",
         {at(1, 0), to(4, 0),
          {cut, "l0\n\x82\xA0\x81\n\rz"},
          at(1, 1),
          {paste, "l0\n\x82\xA0l1\r\nl2\nl3\r\n\x81\n\rz"},
          {paste, "l0\n\x82\xA0l1\r\nl2\nl3\r\nl1\r\nl2\nl3\r\n\x81\n\rz"}}},
        {"plain text from elsewhere breaks with CR LF",
         {at(2, 1),
          {[](ProgramEditor& e) { pastePlainText(e, QStringLiteral("p\nq\r\nr\rs\u00A5")); },
           "l0\nl1\r\nlp\r\nq\r\nr\r\ns\\2\nl3\r\n\x82\xA0\x81\n\rz"}}},
        {"composed text on a bare LF line",
         {at(2, 2),
          {[](ProgramEditor& e) { commit(e, QString::fromUtf8("漢字")); },
           "l0\nl1\r\nl2" + kKanji + utf8ToCp932("字") + "\nl3\r\n\x82\xA0\x81\n\rz"},
          {backspace, "l0\nl1\r\nl2" + kKanji + "\nl3\r\n\x82\xA0\x81\n\rz"},
          {returnKey, "l0\nl1\r\nl2" + kKanji + "\r\n\nl3\r\n\x82\xA0\x81\n\rz"},
          {deleteKey, "l0\nl1\r\nl2" + kKanji + "\r\nl3\r\n\x82\xA0\x81\n\rz"}}},
    };
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        editor.setProgramBytes(kStart);
        // Holds the bytes after each checked edit, oldest first, with the loaded text at index 0.
        // Loading a text clears the undo history, so scripts can share one editor and undo stops
        // at this entry.
        std::vector<std::string> history = {editor.programBytes()};
        for (const Step& step : script.steps) {
            step.act(editor);
            if (step.bytes) {
                ASSERT_EQ(editor.programBytes(), *step.bytes);
                ASSERT_EQ(editor.byteCount(), static_cast<int>(step.bytes->size()));
                history.push_back(*step.bytes);
            }
        }

        // Index of the state the editor is in now. Four edits make five entries, so it starts at
        // 4. Each undo moves it back by at least one and then on to the matching entry, since Qt
        // may join several edits into one step. An undo that reaches an unknown or a later state
        // runs the index down to 0 and fails there.
        auto seen = history.size() - 1;
        while (editor.canUndo()) {
            editor.undo();
            const std::string now = editor.programBytes();
            ASSERT_EQ(editor.byteCount(), static_cast<int>(now.size()));
            do {
                ASSERT_GT(seen, 0u) << "undo reached a state the edits never made";
                --seen;
            } while (history[seen] != now);
        }
        EXPECT_EQ(editor.programBytes(), kStart);
        // The walk forward starts from the entry the undo loop stopped at and follows the same
        // rule: at least one entry ahead for each redo, with skipping allowed, and no state the
        // edits did not make.
        while (editor.canRedo()) {
            editor.redo();
            const std::string now = editor.programBytes();
            do {
                ASSERT_LT(seen + 1, history.size()) << "redo reached a state the edits never made";
                ++seen;
            } while (history[seen] != now);
        }
        EXPECT_EQ(editor.programBytes(), history.back());
    }
}

TEST_F(ProgramEditorTest, ReturnOnABareLfLineIsOneUndoStep)
{
    // Splitting this line takes a new block and two different break kinds, CR LF above and the old
    // LF below. All of it has to be one undo step, or a single undo would leave a half-made state
    // and canUndo would still be true.
    editor.setProgramBytes("abcd\nef");
    moveTo(editor, 0, 2);
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(editor.programBytes(), "ab\r\ncd\nef");
    editor.undo();
    EXPECT_EQ(editor.programBytes(), "abcd\nef");
    EXPECT_FALSE(editor.canUndo());
    editor.redo();
    EXPECT_EQ(editor.programBytes(), "ab\r\ncd\nef");
}

TEST_F(ProgramEditorTest, APlaceholderAnEditCompletesShowsWhatItsBytesNowRead)
{
    // Each edit leaves bytes that a reopen would read as other characters:
    // the editor shows those characters at once, in the same undo step.
    const struct {
        const char* bytes;
        int line;
        int column;
        Qt::Key key;  // deletes a character before typing, or types nothing
        const char* typed;
        // The text of the last block after the edit, in UTF-16 units, as the widget holds it and
        // not as bytes.
        std::u16string shown;
        const char* bytesAfter;
        // The caret's column in its block. In the third case the caret stands between the lead
        // byte and the @ once the lines are joined. The two become a single character, and the
        // caret goes behind it, to 1, since no position lies inside it.
        int caretAfter;
    } cases[] = {
        {"x\n\x81 ", 1, 2, Qt::Key_Backspace, "@", u"\u3000", "x\n\x81\x40", 1},  // lead byte + '@' = U+3000
        {"\xED\x40", 0, 1, Qt::Key_Backspace, "", u"@", "\x40", 0},              // half of a duplicate code
        {"\x81\n@", 1, 0, Qt::Key_Backspace, "", u"\u3000", "\x81\x40", 1},       // joining two lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        editor.setProgramBytes(c.bytes);
        moveTo(editor, c.line, c.column);
        QTest::keyClick(&editor, c.key);
        if (*c.typed != '\0') {
            QTest::keyClicks(&editor, QString::fromUtf8(c.typed));
        }
        // Whatever the editor posts for later has to land before the text is checked. The same
        // wait after the undo below shows that the restored placeholder is not merged again.
        settle();
        EXPECT_EQ(editor.programBytes(), c.bytesAfter);
        const QString last = editor.document()->lastBlock().text();
        EXPECT_EQ(std::u16string(QStringView(last).utf16(), static_cast<std::size_t>(last.size())), c.shown);
        EXPECT_EQ(editor.textCursor().positionInBlock(), c.caretAfter);
    }
    // Only the last case is undone here. One undo must take back both the merging into U+3000 and
    // the joining of the two lines.
    editor.undo();
    settle();
    EXPECT_EQ(editor.programBytes(), "\x81\n@");
}

TEST_F(ProgramEditorTest, CopyCarriesPlaceholdersAndBreakKindsToAnyEditor)
{
    const std::string bytes = "\x81\n\x82\xA0\r\r\n\xFF\x01\n";
    editor.setProgramBytes(bytes);
    editor.selectAll();
    editor.copy();
    // The clipboard owns this object and deletes it when its contents are replaced. It is used for
    // the last time as an argument of pastePlainText, where text() makes its copy before the
    // clipboard changes.
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // The text has three LFs, one of them with a CR before it, and each shows up as a single
    // newline. The lone CR travels as a placeholder character and not as a carriage return, so
    // other programs see three line breaks and no more.
    EXPECT_EQ(copied->text().count(QLatin1Char('\n')), 3);
    EXPECT_EQ(copied->text().count(QLatin1Char('\r')), 0);

    ProgramEditor other{kEditorTextLimit};
    other.paste();
    EXPECT_EQ(other.programBytes(), bytes);
    // Without the bytes, the placeholders are characters CP932 cannot hold.
    pastePlainText(other, copied->text());
    // The second paste goes in at the caret, behind the first. The placeholders for 81, the lone
    // CR, FF and 01 drop out, which leaves three breaks with あ between the first two, and the
    // breaks now all come in as CR LF.
    EXPECT_EQ(other.programBytes(), bytes + "\r\n\x82\xA0\r\n\r\n");
}

TEST_F(ProgramEditorTest, NeverGrowsPastTheByteLimit)
{
    const std::string full = numberedLines(2000).substr(0, kEditorTextLimit);
    editor.setProgramBytes(full);
    // With not one byte free, a letter, a break and a kana all have to be turned away, and the
    // caret stays at column 2 for the selection made next.
    moveTo(editor, 5, 2);
    QTest::keyClicks(&editor, "x");
    QTest::keyClick(&editor, Qt::Key_Return);
    commit(editor, QString::fromUtf8("あ"));
    EXPECT_EQ(editor.programBytes(), full);
    // A replaced selection makes room for what replaces it.
    selectTo(editor, 5, 4);
    commit(editor, QString::fromUtf8("あ"));
    EXPECT_EQ(editor.byteCount(), kEditorTextLimit);

    const std::string roomForEight = full.substr(0, kEditorTextLimit - 8);
    editor.setProgramBytes(roomForEight);
    moveTo(editor, 1, 0);
    // Eight characters, but nine bytes once the newline has become CR LF: 4 + 2 + 3. It is one
    // byte too long, and nothing of it goes in. The next paste needs 2 + 2 + 4 = 8 and fits
    // exactly.
    pastePlainText(editor, QStringLiteral("0123\n567"));
    EXPECT_EQ(editor.programBytes(), roomForEight);
    pastePlainText(editor, QStringLiteral("01\n4567"));
    EXPECT_EQ(editor.byteCount(), kEditorTextLimit);

    // A drop is an insertion like any other, and one that cannot go in
    // whole is not accepted, so that a move never loses text at its source.
    editor.setProgramBytes(roomForEight);
    EXPECT_FALSE(dropPlainText(editor, QStringLiteral("012345678")));
    // The d alone would fit, and a paste would keep it and leave the emoji out. A drop is refused
    // as a whole, because an accepted move lets the source delete all of its text.
    EXPECT_FALSE(dropPlainText(editor, QString::fromUtf8("d\U0001F600")));
    EXPECT_EQ(editor.programBytes(), roomForEight);
    EXPECT_TRUE(dropPlainText(editor, QStringLiteral("d\ne")));
    // The dropped text takes four bytes, d, CR, LF and e, so four of the eight free ones are left.
    EXPECT_EQ(editor.byteCount(), kEditorTextLimit - 4);
    EXPECT_NE(editor.programBytes().find("d\r\ne"), std::string::npos);
}

// Shows text as being composed without putting it into the document. The cursor attribute stands
// behind the last character, and its length of 1 makes the cursor visible. An empty text clears
// the pre-edit, which is how a test cancels composing.
void preedit(ProgramEditor& editor, const QString& text)
{
    const QList<QInputMethodEvent::Attribute> attributes = {
        {QInputMethodEvent::Cursor, static_cast<int>(text.size()), 1},
        {QInputMethodEvent::TextFormat, 0, static_cast<int>(text.size()), QTextCharFormat()},
    };
    QInputMethodEvent event(text, attributes);
    QApplication::sendEvent(&editor, &event);
}

// A commit with the empty pre-edit that ends composing, as input methods
// send it.
void commitComposed(ProgramEditor& editor, const QString& text)
{
    QInputMethodEvent event(QString(), {});
    event.setCommitString(text);
    QApplication::sendEvent(&editor, &event);
}

// A key whose text no key code of Qt's names, as a keyboard layout or a
// compose sequence gives it.
void typeKeyText(ProgramEditor& editor, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &press);
}

// Keeps the two ends apart and not as a start and a length, so a selection that has turned round
// counts as changed. With no selection both ends are the same.
struct Selection {
    int anchor;
    int position;

    bool operator==(const Selection&) const = default;
};

Selection selectionOf(const ProgramEditor& editor)
{
    return {editor.textCursor().anchor(), editor.textCursor().position()};
}

// A key or a commit is what the learner chose: a character CP932 cannot
// hold refuses all of it, and nothing changes, the selection included.
TEST_F(ProgramEditorTest, TypedAndComposedTextWithACharacterCp932LacksIsRefusedWhole)
{
    const struct {
        const char* name;
        std::function<void(ProgramEditor&)> type;
    } kInputs[] = {
        {"commit with an emoji", [](ProgramEditor& e) { commit(e, QString::fromUtf8("x\U0001F600y")); }},
        {"kaomoji candidate", [](ProgramEditor& e) { commit(e, QString::fromUtf8("(๑•̀ㅂ•́)و✧")); }},
        {"composed kaomoji",
         [](ProgramEditor& e) {
             preedit(e, QStringLiteral("kao"));
             commitComposed(e, QString::fromUtf8("(๑•̀ㅂ•́)و✧"));
         }},
        {"placeholder", [](ProgramEditor& e) { commit(e, QString::fromUtf16(u"a\uF741")); }},
        {"key typing an emoji", [](ProgramEditor& e) { typeKeyText(e, QString::fromUtf8("\U0001F600")); }},
        {"key typing a letter CP932 lacks", [](ProgramEditor& e) { typeKeyText(e, QString::fromUtf8("é")); }},
    };
    for (const auto& input : kInputs) {
        SCOPED_TRACE(input.name);
        // The selection takes in "bc" and the break after it. Refused input has to leave it
        // standing, so the check that the text fits CP932 must come before anything is removed.
        editor.setProgramBytes("abc\r\nd");
        moveTo(editor, 0, 1);
        selectTo(editor, 1, 0);
        const Selection before = selectionOf(editor);
        input.type(editor);
        EXPECT_EQ(editor.programBytes(), "abc\r\nd");
        EXPECT_EQ(selectionOf(editor), before);
        // Removing and restoring the text would give the right bytes too, but would leave an undo
        // step behind.
        EXPECT_FALSE(editor.canUndo());
    }
    // Text pasted from elsewhere keeps what CP932 holds.
    pastePlainText(editor, QString::fromUtf8("x\U0001F600y"));
    // The last refused input left "bc" and its break selected, and this paste replaces them. The x
    // and the y go in without the emoji between them, after the a and before the d.
    EXPECT_EQ(editor.programBytes(), "axyd");
}

// Composing over a selection keeps the selected text until the commit,
// which replaces it in one undo step, or changes nothing when refused or
// cancelled.
TEST_F(ProgramEditorTest, CompositionOverASelectionReplacesItOnlyWhenTheCommitGoesIn)
{
    const std::string kanji = utf8ToCp932("日本語");
    const std::string full = numberedLines(2000).substr(0, kEditorTextLimit);
    const struct {
        const char* name;
        std::string start;
        // A commit of 日本語, else cancelled.
        bool commits;
        bool goesIn;
    } kCases[] = {
        {"fits", "line 0\nline 1\r\n", true, true},
        {"exactly fills the editor", full.substr(0, kEditorTextLimit - 3), true, true},
        {"too long for the editor", full, true, false},
        {"cancelled", "line 0\nline 1\r\n", false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        editor.setProgramBytes(c.start);
        moveTo(editor, 1, 1);
        selectTo(editor, 1, 4);
        const Selection before = selectionOf(editor);
        // Each pre-edit replaces the one before it, as when an input method converts kana to
        // kanji. Qt's text control removes a selection as soon as composing begins, so the editor
        // has to hold that back for the bytes to stay the same.
        for (const char* text : {"に", "にほんご", "日本語"}) {
            preedit(editor, QString::fromUtf8(text));
            settle();
            EXPECT_TRUE(editor.programBytes() == c.start) << text;
        }
        if (c.commits) {
            commitComposed(editor, QString::fromUtf8("日本語"));
        } else {
            preedit(editor, QString());
        }
        settle();
        if (!c.goesIn) {
            EXPECT_TRUE(editor.programBytes() == c.start);
            EXPECT_EQ(selectionOf(editor), before);
            EXPECT_FALSE(editor.canUndo());
            // A refused commit must clear the pre-edit as well, or the block's layout would go on
            // drawing text that is not in the document.
            EXPECT_TRUE(editor.textCursor().block().layout()->preeditAreaText().isEmpty());
            continue;
        }
        std::string expected = c.start;
        expected.replace(expected.find("line 1") + 1, 3, kanji);
        EXPECT_TRUE(editor.programBytes() == expected);
        // Three kanji are three positions in the document, though six bytes, so the caret stands
        // three behind the place where the selection began.
        EXPECT_EQ(editor.textCursor().position(), before.anchor + 3);
        editor.undo();
        EXPECT_TRUE(editor.programBytes() == c.start);
        EXPECT_FALSE(editor.canUndo());
    }

    // A commit that does not fit while composing over no selection: the
    // text and the caret stay, and a later commit still goes where the
    // caret is.
    editor.setProgramBytes(full);
    moveTo(editor, 2, 0);
    preedit(editor, QString::fromUtf8("日本語"));
    commitComposed(editor, QString::fromUtf8("日本語"));
    EXPECT_TRUE(editor.programBytes() == full);
    EXPECT_EQ(selectionOf(editor), (Selection{cursorAt(editor, 2, 0).position(), cursorAt(editor, 2, 0).position()}));
}

// What the user sees: the caret's rectangle at the start of each block, in
// the viewport, is where that line is drawn.
struct SeenView {
    // Stays -1 until a block is found whose top is not above the viewport.
    int firstLine = -1;
    int rows = 0;
    // In the editor's coordinates, as firstRowTop reports it, while cursorRect answers in the
    // viewport's. seenView converts between the two.
    int firstRowTop = 0;
};

SeenView seenView(ProgramEditor& editor)
{
    SeenView seen;
    const int height = editor.viewport()->height();
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        const QRect rect = editor.cursorRect(cursorAt(editor, block.blockNumber(), 0));
        if (rect.top() < 0) {
            continue;
        }
        if (seen.firstLine < 0) {
            seen.firstLine = block.blockNumber();
            seen.firstRowTop = editor.viewport()->mapTo(&editor, rect.topLeft()).y();
        }
        // The first block that does not fit whole ends the count. The first visible line is noted
        // before this check, so it is known even if the viewport is lower than one row.
        if (rect.top() + editor.rowPitch() > height) {
            break;
        }
        ++seen.rows;
    }
    return seen;
}

// Needs a text that fills the view. seenView counts only rows that hold a line, while
// fullyVisibleRows also counts the empty ones below a short text. A line after the first visible
// one must exist as well, because its top gives the pitch.
void expectReportsWhatItShows(ProgramEditor& editor)
{
    const SeenView seen = seenView(editor);
    EXPECT_EQ(editor.firstVisibleLine(), seen.firstLine);
    EXPECT_EQ(editor.fullyVisibleRows(), seen.rows);
    EXPECT_EQ(editor.firstRowTop(), seen.firstRowTop);
    const QRect first = editor.cursorRect(cursorAt(editor, seen.firstLine, 0));
    const QRect second = editor.cursorRect(cursorAt(editor, seen.firstLine + 1, 0));
    EXPECT_EQ(second.top() - first.top(), editor.rowPitch());
}

void wheelDown(ProgramEditor& editor)
{
    // An angle delta of -120 is one notch of a common mouse wheel turned towards the user. The
    // pixel delta is left empty, as such a wheel sends none.
    QWheelEvent wheel(QPointF(10, 10), editor.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor.viewport(), &wheel);
}

// Where the scroll bar's style draws its thumb.
QRect thumbOf(const QScrollBar& bar)
{
    // QScrollBar's own function for filling this option is protected, so the same values are
    // copied by hand. They hold only for the bar as it is now; the rectangle has to be asked for
    // again after each scroll.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
}

TEST_F(ProgramEditorTest, ReportsTheViewItShowsAfterEveryWayOfScrolling)
{
    editor.setProgramBytes(numberedLines(kLongLineCount));
    settle();
    struct Action {
        const char* name;
        std::function<void(ProgramEditor&)> run;
    };
    // The actions run in this order on one editor, each starting from the view the last one left.
    // Moving or removing one can leave the next with nothing to scroll, and the ASSERT_NE below
    // then stops the test.
    const Action kActions[] = {
        {"page down", [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_PageDown); }},
        {"page down again", [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_PageDown); }},
        {"arrow past the top",
         [](ProgramEditor& e) {
             // Eleven presses for ten rows, so the caret passes the top row wherever in the view
             // it stood.
             for (int i = 0; i <= kVisibleRows; ++i) {
                 QTest::keyClick(&e, Qt::Key_Up);
             }
         }},
        {"ctrl+end", [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier); }},
        {"ctrl+home", [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_Home, Qt::ControlModifier); }},
        {"wheel", wheelDown},
        {"a click below the scroll bar's thumb",
         [](ProgramEditor& e) {
             QScrollBar* bar = e.verticalScrollBar();
             const QRect thumb = thumbOf(*bar);
             // Four pixels below the thumb is the empty part of the bar, where a click scrolls
             // without a drag. The thumb's place is read just before, since the actions above have
             // moved it.
             QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(thumb.center().x(), thumb.bottom() + 4));
         }},
        {"a drag of the scroll bar's thumb",
         [](ProgramEditor& e) {
             QScrollBar* bar = e.verticalScrollBar();
             const QPoint from = thumbOf(*bar).center();
             QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
             QTest::mouseMove(bar, from + QPoint(0, 40));
             QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 40));
         }},
        {"a selection dragged past the bottom edge",
         [](ProgramEditor& e) {
             QWidget* view = e.viewport();
             // Read before the press, so that the wait below sees the view move on from where the
             // drag began. The button is released only after that, because letting go ends the
             // scrolling.
             const int first = e.firstVisibleLine();
             QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
             QMouseEvent below(QEvent::MouseMove, QPointF(10, view->height() + 30),
                               view->mapToGlobal(QPointF(10, view->height() + 30)), Qt::NoButton, Qt::LeftButton,
                               Qt::NoModifier);
             // The editor scrolls on a timer while the button stays down,
             // towards where the pointer is then.
             QCursor::setPos(view->mapToGlobal(QPoint(10, view->height() + 30)));
             QApplication::sendEvent(view, &below);
             EXPECT_TRUE(QTest::qWaitFor([&e, first] { return e.firstVisibleLine() > first; }, kPatienceMs));
             QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, view->height() + 30));
         }},
        {"scroll bar", [](ProgramEditor& e) { e.verticalScrollBar()->setValue(100); }},
        {"return at the bottom",
         [](ProgramEditor& e) {
             moveTo(e, 100 + kVisibleRows - 1, 0);
             QTest::keyClick(&e, Qt::Key_Return);
         }},
        {"taller", [](ProgramEditor& e) { e.resize(kEditorWidth, e.height() + 3 * e.rowPitch()); }},
        {"shorter", [](ProgramEditor& e) { e.resize(kEditorWidth, e.height() - 5 * e.rowPitch()); }},
        {"paste that scrolls",
         [](ProgramEditor& e) { pastePlainText(e, QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl")); }},
        {"undo that scrolls back", [](ProgramEditor& e) { e.undo(); }},
        {"opening a text", [](ProgramEditor& e) { e.setProgramBytes(numberedLines(kLongLineCount / 2)); }},
    };
    for (const Action& action : kActions) {
        SCOPED_TRACE(action.name);
        const SeenView before = seenView(editor);
        QSignalSpy changed(&editor, &ProgramEditor::viewChanged);
        action.run(editor);
        settle();
        const SeenView after = seenView(editor);
        // An action that left both the first line and the row count alone would prove nothing
        // about viewChanged, so the test stops there.
        ASSERT_NE(std::tie(before.firstLine, before.rows), std::tie(after.firstLine, after.rows));
        EXPECT_GE(changed.count(), 1);
        expectReportsWhatItShows(editor);
    }
}

// Every edit that moves the caret leaves its line in view, and the view the
// gutter is told of by viewChanged is the one shown.
TEST_F(ProgramEditorTest, EveryEditLeavesTheCaretsLineInView)
{
    constexpr int kLines = 40;
    // The last line, "end", has no break after it.
    const std::string text = numberedLines(kLines) + "end";
    const int last = kLines;
    const auto scrollTo = [](ProgramEditor& e, int firstLine) {
        // The bar's value is the number of the first visible line, so a line number can be set
        // directly.
        e.verticalScrollBar()->setValue(firstLine);
        settle();
    };
    // The view starts with the caret on the bottom row, or on the top row,
    // or out of sight above or below.
    const auto caretOnBottomRow = [&](ProgramEditor& e, int line, int column) {
        moveTo(e, line, column);
        scrollTo(e, line - e.fullyVisibleRows() + 1);
    };
    const struct {
        const char* name;
        std::function<void(ProgramEditor&)> arrange;
        std::function<void(ProgramEditor&)> edit;
    } kEdits[] = {
        {"Enter at the end of the text", [&](ProgramEditor& e) { caretOnBottomRow(e, last, 3); },
         [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_Return); }},
        {"Enter twice at the end", [&](ProgramEditor& e) { caretOnBottomRow(e, last, 3); },
         [](ProgramEditor& e) {
             QTest::keyClick(&e, Qt::Key_Return);
             QTest::keyClick(&e, Qt::Key_Return);
         }},
        {"Enter in the middle", [&](ProgramEditor& e) { caretOnBottomRow(e, 20, 2); },
         [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_Return, Qt::KeypadModifier); }},
        {"typing with the caret out of sight",
         [&](ProgramEditor& e) {
             moveTo(e, 2, 0);
             scrollTo(e, 25);
         },
         [](ProgramEditor& e) { QTest::keyClicks(&e, "x"); }},
        {"typing at the end of a line out of sight",
         [&](ProgramEditor& e) {
             moveTo(e, 30, 7);
             scrollTo(e, 2);
         },
         [](ProgramEditor& e) { QTest::keyClicks(&e, "xy"); }},
        {"Enter at the end of a line out of sight",
         [&](ProgramEditor& e) {
             moveTo(e, 2, 6);
             scrollTo(e, 25);
         },
         [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_Return); }},
        {"Ctrl+V at the end of a line out of sight",
         [&](ProgramEditor& e) {
             moveTo(e, 3, 6);
             // The clipboard is filled while arranging, so the edit itself is nothing but the key
             // press.
             QApplication::clipboard()->setText(QStringLiteral("pasted"));
             scrollTo(e, 25);
         },
         [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier); }},
        {"a commit with the caret out of sight",
         [&](ProgramEditor& e) {
             moveTo(e, last, 0);
             scrollTo(e, 0);
         },
         [](ProgramEditor& e) { commit(e, QString::fromUtf8("漢")); }},
        {"paste of many lines at the end", [&](ProgramEditor& e) { caretOnBottomRow(e, last, 3); },
         [](ProgramEditor& e) { pastePlainText(e, QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14")); }},
        {"Backspace at the top row",
         [&](ProgramEditor& e) {
             moveTo(e, 20, 0);
             scrollTo(e, 20);
         },
         [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_Backspace); }},
        {"Ctrl+X of lines that reach above the view",
         [&](ProgramEditor& e) {
             moveTo(e, 12, 6);
             selectTo(e, 30, 2);
             scrollTo(e, 28);
         },
         [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_X, Qt::ControlModifier); }},
        {"cut of the lines down to the end",
         [&](ProgramEditor& e) {
             moveTo(e, 5, 0);
             QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
             settle();
         },
         [](ProgramEditor& e) { e.cut(); }},
        {"undo of a paste at the end, seen from the top",
         [&](ProgramEditor& e) {
             moveTo(e, last, 3);
             pastePlainText(e, QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm"));
             moveTo(e, 0, 0);
             settle();
         },
         [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier); }},
        {"undo of a cut of the last lines",
         [&](ProgramEditor& e) {
             moveTo(e, 10, 0);
             QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
             e.cut();
             settle();
         },
         [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier); }},
        {"redo of a paste at the end, seen from the top",
         [&](ProgramEditor& e) {
             caretOnBottomRow(e, last, 3);
             pastePlainText(e, QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm"));
             e.undo();
             // After the undo the caret is at the end of the text, and the view is sent back to
             // the top. The redo therefore changes lines that are out of sight and must bring them
             // into view.
             scrollTo(e, 0);
         },
         [](ProgramEditor& e) { QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier); }},
        {"undo from the menu", [&](ProgramEditor& e) {
             moveTo(e, last, 3);
             pastePlainText(e, QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm"));
             moveTo(e, 0, 0);
             settle();
         },
         [](ProgramEditor& e) { e.undo(); }},
    };
    // Whether Qt scrolls far enough depends on the part of a row left below
    // the last whole one, so every such part is tried.
    const int pitch = editor.rowPitch();
    // Goes up one pixel at a time from ten rows to one pixel short of eleven, and runs all the
    // edits at each height. Loading the text again for each edit clears what the last one left,
    // its undo steps included.
    for (int height = pitch * kVisibleRows; height < pitch * (kVisibleRows + 1); ++height) {
        editor.resize(kEditorWidth, height);
        for (const auto& edit : kEdits) {
            SCOPED_TRACE(testing::Message() << edit.name << ", height " << height);
            editor.setProgramBytes(text);
            settle();
            edit.arrange(editor);
            // What a gutter beside the editor would number: the view as it was
            // when the editor last told of a change.
            SeenView told{editor.firstVisibleLine(), editor.fullyVisibleRows(), editor.firstRowTop()};
            const QMetaObject::Connection follow = QObject::connect(&editor, &ProgramEditor::viewChanged, [&] {
                told = {editor.firstVisibleLine(), editor.fullyVisibleRows(), editor.firstRowTop()};
            });
            edit.edit(editor);
            settle();
            // The handler writes to told by reference, and told ends with this round while the
            // editor lives on. Left connected, it would write to a variable that is gone at the
            // next change of view.
            QObject::disconnect(follow);

            const QRect caret = editor.cursorRect();
            EXPECT_GE(caret.top(), 0);
            EXPECT_LT(caret.bottom(), editor.viewport()->height());
            const int caretLine = editor.textCursor().blockNumber();
            EXPECT_GE(caretLine, editor.firstVisibleLine());
            // Stricter than the pixel check above: the caret's line must be one of the rows the
            // editor calls fully visible, which are also the ones a gutter would number.
            EXPECT_LT(caretLine, editor.firstVisibleLine() + editor.fullyVisibleRows());
            EXPECT_EQ(editor.firstVisibleLine(), seenView(editor).firstLine);
            // These compare the view at the last signal with the view now. They differ if the
            // editor scrolled once more without telling, and a gutter would then show the wrong
            // numbers.
            EXPECT_EQ(told.firstLine, editor.firstVisibleLine());
            EXPECT_EQ(told.rows, editor.fullyVisibleRows());
            EXPECT_EQ(told.firstRowTop, editor.firstRowTop());
        }
    }
}

TEST_F(ProgramEditorTest, StaysQuietWhileTheViewStaysPut)
{
    editor.setProgramBytes(numberedLines(kLongLineCount));
    moveTo(editor, 3, 2);
    settle();
    QSignalSpy changed(&editor, &ProgramEditor::viewChanged);
    QTest::keyClicks(&editor, "xy");
    QTest::keyClick(&editor, Qt::Key_Down);
    editor.viewport()->update();
    settle();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ProgramEditorTest, CountsRowsThatFitBelowAShortText)
{
    editor.setProgramBytes("one\r\ntwo");
    settle();
    EXPECT_EQ(editor.firstVisibleLine(), 0);
    // The text has two lines, yet ten rows are reported: the count is of rows that fit in the
    // view, with or without a line in them.
    EXPECT_EQ(editor.fullyVisibleRows(), kVisibleRows);
    // firstRowTop is in the editor's coordinates and cursorRect in the viewport's. They are equal
    // only if the viewport begins at the editor's top edge, with no frame above it.
    EXPECT_EQ(editor.firstRowTop(), editor.cursorRect(cursorAt(editor, 0, 0)).top());
}

// The gutter paints at one pitch, so every line must be one row high,
// whatever it holds or whichever break ends it.
TEST_F(ProgramEditorTest, EveryKindOfLineIsOneRowHigh)
{
    // Kanji and digits come from the one font, not from a fallback (which
    // QFontMetrics would count as in the font).
    const QRawFont font = QRawFont::fromFont(editor.font());
    EXPECT_TRUE(font.supportsCharacter(U'漢'));
    EXPECT_TRUE(font.supportsCharacter(U'0'));
    // Mixes empty lines, kanji, half-width kana, tabs, a lone CR and bytes that do not decode,
    // under both kinds of break. Such characters could come from another font with taller lines,
    // which would push the rows below out of step with the gutter.
    editor.setProgramBytes("ascii\r\n\n\r\n" + utf8ToCp932("漢字かなカナ①ⅰ㈱ｱｲｳ") +
                           "\n\x81\x80\xFF\x01\r\n\t\ttab\n\xF0\x40\xF9\xFC\r\n\rz\n\n");
    settle();
    const int lines = editor.document()->blockCount();
    // A line's height is the distance to the top of the next, so the last block cannot be
    // measured. The text ends in two LFs, which makes that block an empty one: nine breaks, ten
    // blocks, nine heights checked.
    for (int line = 0; line + 1 < lines; ++line) {
        const int top = editor.cursorRect(cursorAt(editor, line, 0)).top();
        EXPECT_EQ(editor.cursorRect(cursorAt(editor, line + 1, 0)).top() - top, editor.rowPitch()) << line;
    }
}

// The rows of ink in an image between its columns [left, right).
std::vector<bool> inkRows(const QImage& image, int left, int right)
{
    std::vector<bool> rows(static_cast<std::size_t>(image.height()), false);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x < right; ++x) {
            if (qGray(image.pixel(x, y)) < kInk) {
                rows[static_cast<std::size_t>(y)] = true;
                break;
            }
        }
    }
    return rows;
}

TEST(Gutter, ParsesRowsForPaintingAndForScreenReaders)
{
    Gutter gutter;
    // The break after the last number ends its row and does not begin an empty one. The rows are
    // kept as text, so leading zeros survive.
    gutter.setText("0007\r\n0008\r\n");
    EXPECT_EQ(gutter.rows(), QStringList({"0007", "0008"}));
    EXPECT_EQ(gutter.accessibleDescription(), QStringLiteral("0007\n0008"));
    gutter.setText("12");
    EXPECT_EQ(gutter.rows(), QStringList({"12"}));
    // An empty text must give no rows at all, where a plain split would give one empty row.
    gutter.setText("");
    EXPECT_TRUE(gutter.rows().isEmpty());
}

// Gutter and editor side by side with the same top, as their owner places
// them: each number's ink spans exactly the rows of pixels its line's does.
TEST(Gutter, PaintsEachRowOnTheEditorsPixelRows)
{
    QWidget window;
    // Editor and gutter are declared after the window, so they are destroyed first and leave it. A
    // window destroyed before them would try to delete children that live on the stack.
    ProgramEditor editor(kEditorTextLimit, &window);
    Gutter gutter(&window);
    gutter.setFont(editor.font());
    // A visible caret would count as ink in the editor's image and have no match in the gutter's.
    editor.setCursorWidth(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    constexpr int kGutterWidth = 60;
    const int height = editor.rowPitch() * kVisibleRows;
    gutter.setGeometry(0, 0, kGutterWidth, height);
    editor.setGeometry(kGutterWidth, 0, kEditorWidth, height);

    std::string lines;
    std::string rows;
    for (int i = 0; i < kLongLineCount; ++i) {
        const std::string number = std::to_string(1000 + i * 37 % 9000);
        lines += number + (i % 2 == 0 ? "\r\n" : "\n");
    }
    editor.setProgramBytes(lines);
    for (const int firstLine : {0, 17}) {
        SCOPED_TRACE(firstLine);
        editor.verticalScrollBar()->setValue(firstLine);
        settle();
        ASSERT_EQ(editor.firstVisibleLine(), firstLine);
        rows.clear();
        // One row more than fits, as the owner would number a row cut off at the bottom. Were it
        // missing, the ink of that row in the editor would have nothing beside it.
        for (int i = firstLine; i < firstLine + kVisibleRows + 1; ++i) {
            rows += std::to_string(1000 + i * 37 % 9000) + "\r\n";
        }
        gutter.setText(rows);
        // Takes the place and the pitch from the editor after it has scrolled and settled, so the
        // gutter works out no row positions of its own.
        gutter.setRowGeometry(editor.firstRowTop(), editor.rowPitch());
        settle();
        const QRect inside = gutter.contentsRect();
        const std::vector<bool> numbers = inkRows(gutter.grab().toImage(), inside.left(), inside.right());
        // Stops at the viewport's right edge, because the scroll bar beyond it has dark pixels
        // that would pass for text.
        const std::vector<bool> text = inkRows(editor.grab().toImage(), 0, editor.viewport()->width());
        int inkRuns = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const auto i = static_cast<std::size_t>(y);
            EXPECT_EQ(numbers[i], text[i]) << "pixel row " << y;
            // Counts the pixel rows where ink begins, with none in the row above. A digit has no
            // gap from top to bottom, so each painted number adds one. The bottom row may be cut
            // off, which is why nine runs are enough for ten rows.
            inkRuns += numbers[i] && !numbers[i - 1] ? 1 : 0;
        }
        // Every visible row was painted, not just none on either side.
        EXPECT_GE(inkRuns, kVisibleRows - 1);
    }
}

}  // namespace
}  // namespace tavlo::platform
