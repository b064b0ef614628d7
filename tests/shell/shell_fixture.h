// A started application window for the shell's tests, with its controls.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "modal.h"
#include "qt_window.h"
#include "shell.h"

namespace tavlo::test {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell_ = std::make_unique<shell::Shell>();
        shell_->window().show();
        // A fatal failure here makes GoogleTest skip the test body, so tests run only on an
        // exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow()));
    }

    QMainWindow* mainWindow() const { return qobject_cast<QMainWindow*>(platform::widgetOf(shell_->window().window())); }
    // Controls carry their numeric id in decimal as object name; findChild returns null if none
    // matches.
    QPlainTextEdit* editor() const { return mainWindow()->findChild<QPlainTextEdit*>("1000"); }
    QWidget* gutter() const { return mainWindow()->findChild<QWidget*>("1001"); }
    QAction* menuAction(const QString& text) const
    {
        // The whole text is compared, mnemonic included, as in "開く(&O)". Tests trigger the result
        // without a null check, so the text must match exactly.
        for (QAction* action : mainWindow()->menuBar()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }

    std::unique_ptr<shell::Shell> shell_;
};

}  // namespace tavlo::test
