// The application's main window on a real desktop: shown, framed by the
// window manager and active, as a learner finds it after start-up.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>
#include <memory>

#include "desktop.h"
#include "qt/qt_window.h"
#include "shell.h"

namespace tavlo::test {

class DesktopShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell_ = std::make_unique<shell::Shell>();
        shell_->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow(), 20000));
        // The window manager has framed the window once the frame shows
        // around the inside.
        ASSERT_TRUE(waitUntil([this] { return outerSize() != mainWindow()->size(); }));
    }

    QMainWindow* mainWindow() const { return qobject_cast<QMainWindow*>(widgetOf(shell_->window().window())); }
    QPlainTextEdit* editor() const { return mainWindow()->findChild<QPlainTextEdit*>("1000"); }
    // As the window manager has it: the widget's own frame record lags.
    QSize outerSize() const { return mainWindow()->windowHandle()->frameGeometry().size(); }
    QAction* menuAction(int index) const { return mainWindow()->menuBar()->actions().at(index); }

    std::unique_ptr<shell::Shell> shell_;
};

}  // namespace tavlo::test
