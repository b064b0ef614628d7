// The program editor typed into through a real Japanese input method, ibus
// with anthy or fcitx5 with mozc (--input-method=ibus or fcitx5), on an X
// display of the test's own: real key presses compose, convert and commit,
// and the editor's bytes are what the learner chose, or unchanged, selection
// and all, when the editor refuses the commit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QTest>
#include <QTextCursor>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cp932.h"
#include "ime_session.h"
#include "qt/program_editor.h"
#include "wait_for_events.h"
#include "program_text.h"

namespace tavlo::test {
namespace {

using platform::ProgramEditor;

// Generous, for a loaded CI machine: each wait ends as soon as it is met.
constexpr int kWaitMs = 15000;
constexpr int kSwitchOnWaitMs = 2000;
constexpr int kSwitchOnAttempts = 5;
constexpr int kKeyDelayMs = 40;
constexpr int kMostCandidates = 40;

InputMethod method = InputMethod::IbusAnthy;
const ImeSession* session = nullptr;
std::string whyNoSession;
bool sessionMissing = false;

// The keys of a reading whose candidates include one CP932 cannot hold, and
// the reading as the input method shows it: anthy offers ヴぇるでぃ with the
// hiragana ゔ, mozc offers はーと as heart signs.
struct Reading {
    std::vector<std::string> keys;
    const char* shown;
};
Reading readingWithAnUnheldCandidate()
{
    if (method == InputMethod::IbusAnthy) {
        return {{"v", "e", "r", "u", "d", "h", "i"}, "ヴぇるでぃ"};
    }
    return {{"h", "a", "minus", "t", "o"}, "はーと"};
}

bool cp932Lacks(const QString& text)
{
    return platform::cp932::normalizeTyped({QStringView(text).utf16(), static_cast<std::size_t>(text.size())})
        .refusedAny;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs) { return waitForEvents(done, timeoutMs); }

// What the input method tells the editor: the pre-edit text it shows now,
// and every commit so far.
class Composition : public QObject {
public:
    QString preedit;
    QStringList commits;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::InputMethod) {
            const auto* input = static_cast<QInputMethodEvent*>(event);
            preedit = input->preeditString();
            if (!input->commitString().isEmpty()) {
                commits.append(input->commitString());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

std::string fullText()
{
    std::string text;
    for (int line = 0; text.size() < kEditorTextLimit; ++line) {
        text += "line " + std::to_string(line) + "\r\n";
    }
    return text.substr(0, kEditorTextLimit);
}

class RealInputMethodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (sessionMissing) {
            GTEST_SKIP() << whyNoSession;
        }
        ASSERT_NE(session, nullptr) << whyNoSession;
        editor.installEventFilter(&composition);
        editor.show();
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        editor.setFocus();
        ASSERT_TRUE(waitFor([this] { return editor.hasFocus(); }));
        // The input method learns of the new window's focus on its own
        // time, and a switch-on key it receives before that is lost.
        for (int i = 0; i < kSwitchOnAttempts && !session->composing(); ++i) {
            press({"ctrl+space"});
            waitFor([] { return session->composing(); }, kSwitchOnWaitMs);
        }
        ASSERT_TRUE(session->composing()) << session->log();
    }

    // Presses and releases each key, by its X key name, as a keyboard
    // would, while the editor goes on handling events.
    void press(const std::vector<std::string>& keys)
    {
        std::vector<std::string> argv = {"xdotool", "key", "--delay", std::to_string(kKeyDelayMs)};
        argv.insert(argv.end(), keys.begin(), keys.end());
        const pid_t pid = session->spawn(argv);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_TRUE(waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Types `keys` and waits until the input method shows `shown`.
    void compose(const std::vector<std::string>& keys, const char* shown)
    {
        press(keys);
        ASSERT_TRUE(waitFor([&] { return composition.preedit == QString::fromUtf8(shown); }))
            << "pre-edit: " << composition.preedit.toStdString() << "\n"
            << session->log();
    }

    // Return commits what is composed; the editor has handled the commit
    // once the input method shows nothing.
    void commitWithReturn()
    {
        const auto before = composition.commits.size();
        press({"Return"});
        ASSERT_TRUE(waitFor([&] { return composition.commits.size() > before && composition.preedit.isEmpty(); }))
            << session->log();
    }

    void select(int from, int to)
    {
        QTextCursor cursor(editor.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    }

    Composition composition;
    ProgramEditor editor{kEditorTextLimit};
};

TEST_F(RealInputMethodTest, ConvertedTextGoesInAsItsBytes)
{
    editor.setProgramBytes("a");
    editor.moveCursor(QTextCursor::End);
    compose({"n", "i", "h", "o", "n", "g", "o"}, "にほんご");
    // Nothing goes in while composing.
    EXPECT_EQ(editor.programBytes(), "a");
    compose({"space"}, "日本語");
    commitWithReturn();
    EXPECT_EQ(editor.programBytes(), "a\x93\xFA\x96\x7B\x8C\xEA");
    EXPECT_EQ(editor.textCursor().position(), 4);
    // Anthy learns from every conversion, and what one run taught it would
    // change the candidates of the next: it must learn in the session's
    // home, never in the user's.
    if (method == InputMethod::IbusAnthy) {
        const QString record = QString::fromStdString(session->home() + "/.anthy/last-record2_default.utf8");
        EXPECT_TRUE(waitFor([&] { return QFile::exists(record); }))
            << "anthy keeps its learning record outside the session";
    }
}

TEST_F(RealInputMethodTest, EscapeWhileComposingLeavesEverythingAsItWas)
{
    editor.setProgramBytes("mov a, 1\r\nend");
    select(4, 5);
    compose({"n", "i", "h", "o", "n", "g", "o"}, "にほんご");
    compose({"space"}, "日本語");
    // The first Escape takes the conversion back, the second the pre-edit.
    press({"Escape", "Escape"});
    ASSERT_TRUE(waitFor([&] { return composition.preedit.isEmpty(); })) << session->log();
    EXPECT_TRUE(composition.commits.isEmpty());
    EXPECT_EQ(editor.programBytes(), "mov a, 1\r\nend");
    EXPECT_EQ(editor.textCursor().anchor(), 4);
    EXPECT_EQ(editor.textCursor().position(), 5);
    EXPECT_FALSE(editor.canUndo());
}

// The editor is full: 日本語 takes six bytes, so over three selected bytes
// it is refused, and over six it fits exactly.
TEST_F(RealInputMethodTest, ACommitOverASelectionGoesInWholeOrChangesNothing)
{
    const std::string full = fullText();
    editor.setProgramBytes(full);
    select(1, 4);
    compose({"n", "i", "h", "o", "n", "g", "o", "space"}, "日本語");
    EXPECT_TRUE(editor.programBytes() == full);
    commitWithReturn();
    EXPECT_TRUE(editor.programBytes() == full);
    EXPECT_EQ(editor.textCursor().anchor(), 1);
    EXPECT_EQ(editor.textCursor().position(), 4);
    EXPECT_FALSE(editor.canUndo());

    select(0, 6);
    compose({"n", "i", "h", "o", "n", "g", "o", "space"}, "日本語");
    commitWithReturn();
    std::string expected = full;
    expected.replace(0, 6, "\x93\xFA\x96\x7B\x8C\xEA");
    EXPECT_TRUE(editor.programBytes() == expected);
    editor.undo();
    EXPECT_TRUE(editor.programBytes() == full);
}

TEST_F(RealInputMethodTest, ACandidateCp932LacksIsRefusedWhole)
{
    editor.setProgramBytes("ab");
    select(1, 2);
    const Reading reading = readingWithAnUnheldCandidate();
    compose(reading.keys, reading.shown);
    for (int i = 0; i < kMostCandidates && !cp932Lacks(composition.preedit); ++i) {
        const QString shown = composition.preedit;
        // Each press shows the next candidate, the first one converting.
        press({"space"});
        waitFor([&] { return composition.preedit != shown; });
    }
    const QString candidate = composition.preedit;
    ASSERT_TRUE(cp932Lacks(candidate)) << candidate.toStdString();
    RecordProperty("candidate", candidate.toStdString());
    commitWithReturn();
    EXPECT_EQ(composition.commits.back(), candidate);
    EXPECT_EQ(editor.programBytes(), "ab");
    EXPECT_EQ(editor.textCursor().anchor(), 1);
    EXPECT_EQ(editor.textCursor().position(), 2);
    EXPECT_FALSE(editor.canUndo());
}

}  // namespace
}  // namespace tavlo::test

int main(int argc, char** argv)
{
    using tavlo::test::InputMethod;
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--input-method=fcitx5") {
            tavlo::test::method = InputMethod::Fcitx5Mozc;
        } else if (argument != "--input-method=ibus") {
            std::fprintf(stderr, "usage: %s [gtest options] [--input-method=ibus|fcitx5]\n", argv[0]);
            return 2;
        }
    }
    std::vector<std::string> missing = tavlo::test::ImeSession::missingPrograms(tavlo::test::method);
    if (tavlo::test::method == InputMethod::Fcitx5Mozc) {
        const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                               "/platforminputcontexts/libfcitx5platforminputcontextplugin.so";
        if (!QFile::exists(plugin)) {
            missing.push_back(plugin.toStdString());
        }
    }
    std::unique_ptr<tavlo::test::ImeSession> session;
    if (!missing.empty()) {
        tavlo::test::sessionMissing = true;
        tavlo::test::whyNoSession = "not installed (scripts/setup --tests installs them):";
        for (const std::string& program : missing) {
            tavlo::test::whyNoSession += " " + program;
        }
    } else if (!GTEST_FLAG_GET(list_tests)) {
        session = tavlo::test::ImeSession::start(tavlo::test::method, tavlo::test::whyNoSession);
    }
    if (session == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    tavlo::test::session = session.get();
    // Declared after the session, the application is gone before the
    // display it is connected to stops.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
