// The editor model at its largest and most broken up: a 9998-byte program
// of 4999 two-byte lines, bare LF and CR LF in turn, edited in its middle
// line. Each edit is measured with the update a view makes from it (the
// change taken and the text of the changed lines), which is what a browser's
// text box is given before its next frame.
#include <benchmark/benchmark.h>

#include <string>

#include "editor_model.h"
#include "program_text.h"

namespace {

using tavlo::editor::EditorModel;
using tavlo::editor::TextPosition;

constexpr std::size_t kLimit = tavlo::kEditorTextLimit;
// Edits that pile up undo steps start afresh after this many.
constexpr int kEditsBeforeReopening = 10000;

std::string shortLines()
{
    std::string bytes;
    for (int i = 0; bytes.size() + 2 <= kLimit; ++i) {
        bytes += i % 2 == 0 ? "7\n" : "\r\n";
    }
    return bytes;
}

// What a view does after each edit: takes the change and the text of the
// lines it covers.
void updateView(EditorModel& model)
{
    if (const auto change = model.takeShownChange()) {
        benchmark::DoNotOptimize(model.shownLines(change->firstLine, change->insertedLines));
    }
}

struct MiddleOfFullText {
    MiddleOfFullText()
    {
        reopen();
        middle = {model.lineCount() / 2, 0};
    }
    void reopen()
    {
        model.setBytes(bytes);
        updateView(model);
    }
    const std::string bytes = shortLines();
    EditorModel model{kLimit};
    TextPosition middle;
};

// Typing a character over the middle line's one character: the text stays
// at the limit, and the edit, its undo step and the view's update are all a
// keystroke costs.
void typeOverACharacter(benchmark::State& state)
{
    MiddleOfFullText text;
    int edits = 0;
    for (auto _ : state) {
        if (++edits > kEditsBeforeReopening) {
            edits = 1;
            state.PauseTiming();
            text.reopen();
            state.ResumeTiming();
        }
        text.model.select({text.middle, {text.middle.line, 1}});
        if (text.model.insertTyped(u"x") != tavlo::editor::EditOutcome::Changed) {
            state.SkipWithError("the key was refused");
        }
        updateView(text.model);
    }
}
BENCHMARK(typeOverACharacter)->Unit(benchmark::kMicrosecond);

// Backspace at the start of the middle line joins it to the one above,
// which moves every line below and their offsets; undo splits them again.
void joinLinesThenUndo(benchmark::State& state)
{
    MiddleOfFullText text;
    int edits = 0;
    for (auto _ : state) {
        if (++edits > kEditsBeforeReopening) {
            edits = 1;
            state.PauseTiming();
            text.reopen();
            state.ResumeTiming();
        }
        text.model.select(text.middle);
        benchmark::DoNotOptimize(text.model.deleteBackward());
        updateView(text.model);
        benchmark::DoNotOptimize(text.model.undo());
        updateView(text.model);
    }
}
BENCHMARK(joinLinesThenUndo)->Unit(benchmark::kMicrosecond);

// Undo and redo of a typed character, with both updates of the view.
void undoThenRedo(benchmark::State& state)
{
    MiddleOfFullText text;
    text.model.select({text.middle, {text.middle.line, 1}});
    text.model.insertTyped(u"x");
    updateView(text.model);
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.model.undo());
        updateView(text.model);
        benchmark::DoNotOptimize(text.model.redo());
        updateView(text.model);
    }
}
BENCHMARK(undoThenRedo)->Unit(benchmark::kMicrosecond);

// The key the limit refuses.
void refusedKey(benchmark::State& state)
{
    MiddleOfFullText text;
    text.model.select(text.middle);
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.model.insertTyped(u"x"));
    }
}
BENCHMARK(refusedKey)->Unit(benchmark::kMicrosecond);

// Setting a selection from the text box's offsets, as after every click.
void selectByOffsets(benchmark::State& state)
{
    MiddleOfFullText text;
    const std::size_t middle = text.model.shownLength() / 2;
    for (auto _ : state) {
        text.model.selectOffsets(middle, middle + 1);
        benchmark::DoNotOptimize(text.model.selectionEndOffset());
    }
}
BENCHMARK(selectByOffsets)->Unit(benchmark::kMicrosecond);

// Opening a full text, and the whole text a view is then given.
void openFullText(benchmark::State& state)
{
    MiddleOfFullText text;
    for (auto _ : state) {
        text.model.setBytes(text.bytes);
        updateView(text.model);
    }
}
BENCHMARK(openFullText)->Unit(benchmark::kMicrosecond);

// The bytes a save writes.
void bytesOfFullText(benchmark::State& state)
{
    MiddleOfFullText text;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.model.bytes());
    }
}
BENCHMARK(bytesOfFullText)->Unit(benchmark::kMicrosecond);

// Selecting everything and typing over it, then undoing: every line goes
// into one undo step and comes back from it.
void replaceEverythingThenUndo(benchmark::State& state)
{
    MiddleOfFullText text;
    for (auto _ : state) {
        text.model.selectAll();
        benchmark::DoNotOptimize(text.model.insertTyped(u"x"));
        updateView(text.model);
        benchmark::DoNotOptimize(text.model.undo());
        updateView(text.model);
    }
}
BENCHMARK(replaceEverythingThenUndo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
