// The real shell on the Win32 main window, shown, with a driver that answers
// the dialogs the shell's commands open.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "shell.h"
#include "win32/win32_window.h"
#include "window_driver.h"

namespace tavlo::win32test {

inline constexpr int kEditorId = 1000;
inline constexpr int kGutterId = 1001;

class AppTest : public testing::Test {
protected:
    void SetUp() override
    {
        shell_ = std::make_unique<shell::Shell>();
        shell_->window().show();
    }
    void TearDown() override
    {
        shell_.reset();
        EXPECT_TRUE(driver_.allAnswered()) << "a dialog came that no action was queued for, or never came";
    }

    HWND mainWindow() const { return platform::hwndOf(shell_->window().window()); }
    HWND editor() const { return GetDlgItem(mainWindow(), kEditorId); }
    HWND gutter() const { return GetDlgItem(mainWindow(), kGutterId); }

    // A menu command, as choosing it in the menu bar sends it; it returns
    // once the command has ended, modal windows and all.
    void command(int id) { SendMessageW(mainWindow(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    // A child's rectangle in the main window's client coordinates.
    RECT placeOf(HWND child) const
    {
        RECT place{};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, mainWindow(), reinterpret_cast<POINT*>(&place), 2);
        return place;
    }

    // The gutter's rows as the shell numbers them for the editor's view.
    std::string expectedGutter() const
    {
        const platform::EditorView view = shell_->window().editorView();
        std::string rows;
        for (int i = 0; i < view.fullyVisibleRows; ++i) {
            char row[8];
            std::snprintf(row, sizeof row, "%04d", view.firstVisibleLine + i);
            rows += row;
            rows += "\r\n";
        }
        return rows;
    }

    WindowDriver driver_;
    std::unique_ptr<shell::Shell> shell_;
};

}  // namespace tavlo::win32test
