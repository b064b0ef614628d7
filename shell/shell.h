// The main window's behaviour: its layout, its menu commands, its keys and
// the gutter that follows the editor.
#pragma once

#include <memory>
#include <string>

#include "machine.h"
#include "main_window.h"
#include "zoom.h"

namespace tavlo::shell {

inline constexpr std::string_view kAppTitle = "Tavlo Type RZ-7";

class Shell final : public platform::MainWindowHandler {
public:
    // `zoom` is the projector view's start, in percent (see zoom.h).
    explicit Shell(int zoom = kNormalZoom);
    ~Shell() override;

    platform::MainWindow& window() { return window_; }
    const std::string& currentPath() const { return currentPath_; }

    void sized(int width, int height) override;
    void command(int id) override;
    void editorViewChanged() override;
    bool keyPressed(platform::KeyPress press) override;

    // The projector view's size, in percent of the normal one.
    int zoom() const { return zoom_; }

private:
    // What a key does: the shell's member function it calls.
    struct KeyAction {
        platform::KeyPress press;
        void (Shell::*act)();
    };
    // Every key the main window answers, one line each (shell.cpp); a key
    // not listed does nothing.
    static const KeyAction kKeyActions[];

    void zoomIn();
    void zoomOut();
    void zoomToNormal();
    void setZoom(int percent);
    void openGuide();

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
    int zoom_ = kNormalZoom;
    std::unique_ptr<MachineState> machine_;
    platform::MainWindow window_;
};

}  // namespace tavlo::shell
