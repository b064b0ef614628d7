// The program editor at its largest: a 9998-byte text of short lines mixing
// ASCII and Japanese, shown offscreen. What a keystroke, reading the text
// back and the codec cost there.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <string>

#include "cp932.h"
#include "qt/program_editor.h"
#include "program_text.h"

namespace {

using tavlo::platform::ProgramEditor;
namespace cp932 = tavlo::platform::cp932;

constexpr int kEditorWidth = 480;
constexpr int kEditorHeight = 360;
// Keystrokes start this far below the limit and run until it is reached.
constexpr int kRoomToType = 100;

// Lines of a typical teaching program with Japanese comments, in CP932.
std::string fullText(std::size_t size)
{
    const QString line = QString::fromUtf8("stra 0012 ; 合計を求める\r\nmov a, 1\nプログラム終了\r\n");
    const std::string bytes = cp932::encode({QStringView(line).utf16(), static_cast<std::size_t>(line.size())});
    std::string text;
    while (text.size() < size) {
        text += bytes;
    }
    text.resize(size);
    return text;
}

struct ShownEditor {
    ShownEditor()
    {
        editor.resize(kEditorWidth, kEditorHeight);
        editor.show();
        QApplication::processEvents();
    }
    ProgramEditor editor{tavlo::kEditorTextLimit};
};

void decodeFullText(benchmark::State& state)
{
    const std::string bytes = fullText(tavlo::kEditorTextLimit);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cp932::decode(bytes));
    }
}
BENCHMARK(decodeFullText)->Unit(benchmark::kMicrosecond);

void encodeFullText(benchmark::State& state)
{
    const std::u16string text = cp932::decode(fullText(tavlo::kEditorTextLimit));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cp932::encode(text));
    }
}
BENCHMARK(encodeFullText)->Unit(benchmark::kMicrosecond);

void programBytesOfFullText(benchmark::State& state)
{
    ShownEditor shown;
    shown.editor.setProgramBytes(fullText(tavlo::kEditorTextLimit));
    for (auto _ : state) {
        benchmark::DoNotOptimize(shown.editor.programBytes());
    }
}
BENCHMARK(programBytesOfFullText)->Unit(benchmark::kMicrosecond);

void openFullText(benchmark::State& state)
{
    ShownEditor shown;
    const std::string bytes = fullText(tavlo::kEditorTextLimit);
    for (auto _ : state) {
        shown.editor.setProgramBytes(bytes);
    }
}
BENCHMARK(openFullText)->Unit(benchmark::kMillisecond);

// The most breaks a full text can have, every one a bare LF to mark.
void openFullTextOfBareLfLines(benchmark::State& state)
{
    ShownEditor shown;
    std::string bytes;
    while (bytes.size() + 2 <= static_cast<std::size_t>(tavlo::kEditorTextLimit)) {
        bytes += "0\n";
    }
    for (auto _ : state) {
        shown.editor.setProgramBytes(bytes);
    }
}
BENCHMARK(openFullTextOfBareLfLines)->Unit(benchmark::kMillisecond);

// A bare QPlainTextEdit set up as the program editor is (font, no wrap),
// holding the same text: what a keystroke costs in the toolkit itself.
struct BareEditor {
    BareEditor()
    {
        editor.setLineWrapMode(QPlainTextEdit::NoWrap);
        editor.setFont(ProgramEditor::programFont());
        editor.resize(kEditorWidth, kEditorHeight);
        editor.show();
        QApplication::processEvents();
    }
    QPlainTextEdit editor;
};

void open(ProgramEditor& editor, const std::string& bytes) { editor.setProgramBytes(bytes); }

void open(QPlainTextEdit& editor, const std::string& bytes)
{
    const std::u16string text = cp932::decode(bytes);
    QString shown = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    editor.setPlainText(shown);
}

void press(QWidget& editor, Qt::Key key, const QString& text)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &event);
}

// One key press through the editor's event handling, in the middle of a
// nearly full text; with `paint`, the repaint the user waits for too. With
// `afterBackspace`, each timed key follows a Backspace (untimed), the edit
// that once made the next key count the whole text again.
template <class Shown>
void keystroke(benchmark::State& state, bool paint, bool afterBackspace)
{
    Shown shown;
    const std::string start = fullText(tavlo::kEditorTextLimit - kRoomToType);
    const auto reopen = [&shown, &start] {
        open(shown.editor, start);
        QTextCursor middle = shown.editor.textCursor();
        middle.setPosition(shown.editor.document()->characterCount() / 2);
        shown.editor.setTextCursor(middle);
        QApplication::processEvents();
    };
    reopen();
    int typed = 0;
    for (auto _ : state) {
        if (afterBackspace) {
            state.PauseTiming();
            press(shown.editor, Qt::Key_Backspace, QString());
            QApplication::processEvents();
            state.ResumeTiming();
        } else if (++typed > kRoomToType) {
            typed = 1;
            state.PauseTiming();
            reopen();
            state.ResumeTiming();
        }
        press(shown.editor, Qt::Key_X, QStringLiteral("x"));
        if (paint) {
            QApplication::processEvents();
        }
    }
}

void keystrokeEdit(benchmark::State& state) { keystroke<ShownEditor>(state, false, false); }
BENCHMARK(keystrokeEdit)->Unit(benchmark::kMicrosecond);

void bareKeystrokeEdit(benchmark::State& state) { keystroke<BareEditor>(state, false, false); }
BENCHMARK(bareKeystrokeEdit)->Unit(benchmark::kMicrosecond);

// Key -> repaint, in the program editor and in the bare toolkit's editor
// measured in the same run; compare the medians.
void keystrokeWithPaint(benchmark::State& state) { keystroke<ShownEditor>(state, true, false); }
BENCHMARK(keystrokeWithPaint)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void bareKeystrokeWithPaint(benchmark::State& state) { keystroke<BareEditor>(state, true, false); }
BENCHMARK(bareKeystrokeWithPaint)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void keystrokeAfterBackspace(benchmark::State& state) { keystroke<ShownEditor>(state, true, true); }
BENCHMARK(keystrokeAfterBackspace)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void bareKeystrokeAfterBackspace(benchmark::State& state) { keystroke<BareEditor>(state, true, true); }
BENCHMARK(bareKeystrokeAfterBackspace)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The key press the limit refuses, once the count is known: only a beep.
void refusedKeystroke(benchmark::State& state)
{
    ShownEditor shown;
    shown.editor.setProgramBytes(fullText(tavlo::kEditorTextLimit));
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&shown.editor, &press);
    }
}
BENCHMARK(refusedKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
