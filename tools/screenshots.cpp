// tavlo-screenshots DIR: saves pictures of the windows as a user sees them —
// the main window with a program scrolled to its middle and after a resize,
// the run dialog mid-run, and the data input dialog — for looking at the
// layout and fonts, and for the README.
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <string>

#include "application.h"
#include "identity.h"
#include "dialogs.h"
#include "menu.h"
#include "modal.h"
#include "qt/qt_window.h"
#include "sample_program.h"
#include "shell.h"

namespace {

namespace ids = tavlo::resources::run_dialog;

// Handles pending events first, so that a resize or key press just made shows in the picture. A
// failure is reported and returned, but does not stop the later pictures.
bool save(QWidget* widget, const QDir& dir, const char* name)
{
    QApplication::processEvents();
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool ok = widget->grab().save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavlo-screenshots DIR\n");
        return 2;
    }
    // Set before the Application is built, because Qt picks its platform plugin then. A platform
    // the caller has chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    tavlo::platform::Application app(argc, argv, tavlo::resources::kWindowClass, tavlo::resources::kAppId);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "tavlo-screenshots: cannot make %s\n", argv[1]);
        return 2;
    }

    tavlo::shell::Shell shell;
    QWidget* main = widgetOf(shell.window().window());
    shell.window().setEditorBytes(tavlo::tools::sixtyLineProgram());
    shell.window().setTitle("Tavlo Type RZ-7 - sum.txt");
    shell.window().show();
    // The scroll below depends on this wait: a scroll bar clamps its value to a range that comes
    // from the layout.
    if (!QTest::qWaitForWindowExposed(main)) {
        std::fprintf(stderr, "tavlo-screenshots: the window was never shown\n");
        return 1;
    }
    auto* editor = main->findChild<QPlainTextEdit*>("1000");
    // This scroll bar counts lines, not pixels, so 24 lines go off the top.
    editor->verticalScrollBar()->setValue(24);
    bool ok = save(main, dir, "main-window.png");
    main->resize(560, 420);
    // save stands first so that this picture is taken even if the one before failed.
    ok = save(main, dir, "main-window-resized.png") && ok;

    tavlo::test::ModalDriver driver(20000);
    // Both handlers are registered before the command that opens the dialogs. They change `ok` by
    // reference, which holds since it outlives the driver.
    driver.expect("QDialog", "IDD_PROGRAM_RUN", [&](QWidget* run) {
        // The program's first line is a `get`, so stepping brings up the data input dialog, which
        // the second handler answers.
        for (int press = 0; press < 12; ++press) {
            tavlo::test::clickControl(run, ids::kStepButton);
        }
        ok = save(run, dir, "run-dialog.png") && ok;
        // Closes the run dialog once its picture is taken.
        QTest::keyClick(run, Qt::Key_Escape);
    });
    driver.expect("QDialog", "IDD_DATA_INPUT", [&](QWidget* input) {
        QTest::keyClicks(tavlo::test::controlOf(input, tavlo::resources::input_dialog::kNumberBox), "2");
        // Taken between typing and Return, while the number still stands in the box.
        ok = save(input, dir, "data-input.png") && ok;
        QTest::keyClick(tavlo::test::controlOf(input, tavlo::resources::input_dialog::kNumberBox), Qt::Key_Return);
    });
    shell.command(tavlo::resources::menu::kRun);
    // Success needs every picture saved and the driver finished, so a dialog that never came up is
    // not passed over.
    return ok && driver.finished() ? 0 : 1;
}
