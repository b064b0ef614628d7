// The editor window on a full 9998-byte program, shown offscreen: a
// keystroke with everything it sets off (the edit, the paint, the gutter
// following), and a gutter refresh alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <string>

#include "qt_window.h"
#include "shell.h"

namespace {

std::string fullProgram()
{
    std::string program;
    while (program.size() + 11 <= 9998) {
        program += "loda 0003\r\n";
    }
    return program;
}

struct Window {
    Window()
    {
        shell.window().setEditorBytes(fullProgram());
        shell.window().show();
        (void)QTest::qWaitForWindowExposed(tavlo::platform::widgetOf(shell.window().window()));
        editor = tavlo::platform::widgetOf(shell.window().window())->findChild<QPlainTextEdit*>("1000");
        editor->setFocus();
        QApplication::processEvents();
    }
    tavlo::shell::Shell shell;
    QPlainTextEdit* editor = nullptr;
};

// Typing a character and deleting it again keeps the text full but never
// over the limit; each counts as one keystroke.
void keystroke(benchmark::State& state)
{
    Window window;
    QTest::keyClick(window.editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window.editor, Qt::Key_Backspace);
    bool type = true;
    for (auto _ : state) {
        if (type) {
            QTest::keyClick(window.editor, Qt::Key_A);
        } else {
            QTest::keyClick(window.editor, Qt::Key_Backspace);
        }
        type = !type;
        QApplication::processEvents();
    }
}
BENCHMARK(keystroke)->Unit(benchmark::kMicrosecond);

void gutterRefresh(benchmark::State& state)
{
    Window window;
    for (auto _ : state) {
        window.shell.editorViewChanged();
    }
}
BENCHMARK(gutterRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
