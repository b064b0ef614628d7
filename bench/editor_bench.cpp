// The program editor at its largest: a 9998-byte text of short lines mixing
// ASCII and Japanese, shown offscreen. What a keystroke, reading the text
// back and the codec cost there.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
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

// One key press through the editor's own event handling, in the middle of
// a nearly full text; with `paint`, the repaint the user waits for too.
void keystroke(benchmark::State& state, bool paint)
{
    ShownEditor shown;
    const std::string start = fullText(tavlo::kEditorTextLimit - kRoomToType);
    const auto reopen = [&shown, &start] {
        shown.editor.setProgramBytes(start);
        QTextCursor middle = shown.editor.textCursor();
        middle.setPosition(shown.editor.document()->characterCount() / 2);
        shown.editor.setTextCursor(middle);
    };
    reopen();
    int typed = 0;
    for (auto _ : state) {
        if (++typed > kRoomToType) {
            typed = 1;
            state.PauseTiming();
            reopen();
            state.ResumeTiming();
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&shown.editor, &press);
        if (paint) {
            QApplication::processEvents();
        }
    }
}

void keystrokeEdit(benchmark::State& state) { keystroke(state, false); }
BENCHMARK(keystrokeEdit)->Unit(benchmark::kMicrosecond);

void keystrokeWithPaint(benchmark::State& state) { keystroke(state, true); }
BENCHMARK(keystrokeWithPaint)->Unit(benchmark::kMicrosecond);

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
