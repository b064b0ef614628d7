// The main window's behaviour: its layout, its menu commands and the gutter
// that follows the editor.
#pragma once

#include <memory>
#include <string>

#include "machine.h"
#include "main_window.h"

namespace tavlo::shell {

inline constexpr std::string_view kAppTitle = "Tavlo Type RZ-7";

class Shell final : public platform::MainWindowHandler {
public:
    Shell();
    ~Shell() override;

    platform::MainWindow& window() { return window_; }
    const std::string& currentPath() const { return currentPath_; }

    void sized(int width, int height) override;
    void command(int id) override;
    void editorViewChanged() override;

private:
    void refreshGutter();
    void openFile();
    void saveFileAs();
    void saveFile();
    void run();
    void setCurrentFile(const std::string& path, const std::string& fileName);

    // Declared before the window, which reports its first size while it is
    // being built.
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    std::string currentPath_;
    std::unique_ptr<MachineState> machine_;
    platform::MainWindow window_;
};

}  // namespace tavlo::shell
