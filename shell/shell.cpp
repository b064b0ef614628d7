#include "shell.h"

#include "gutter_text.h"
#include "menu.h"
#include "run_dialog.h"
#include "zoom.h"
#include "zoom_scale.h"

namespace tavlo::shell {

namespace {

constexpr int kEditorId = 1000;
constexpr int kGutterId = 1001;

// The window's initial outer size is also the smallest it can be made.
constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 300;

platform::MainWindowSetup windowSetup()
{
    // What the editor holds is what a run and a save take.
    return {kAppTitle, resources::kMenu, kWindowWidth, kWindowHeight, kEditorId, kGutterId, kEditorTextLimit,
            "プログラム", "行番号"};
}

}  // namespace

using platform::Key;
using platform::kCtrl;
using platform::kShift;

// A "+" on most layouts needs Shift, so Ctrl+Plus is answered with and
// without it; "-" and "0" need none.
const Shell::KeyAction Shell::kKeyActions[] = {
    {{Key::Plus, kCtrl}, &Shell::zoomIn},
    {{Key::Plus, kCtrl | kShift}, &Shell::zoomIn},
    {{Key::Minus, kCtrl}, &Shell::zoomOut},
    {{Key::Digit0, kCtrl}, &Shell::zoomToNormal},
    // F1 opens the guide, as help opens in most programs; the menu bar
    // stays the four commands it is.
    {{Key::F1, platform::kNoModifiers}, &Shell::openGuide},
};

Shell::Shell(int zoom) : zoom_(zoom), machine_(std::make_unique<MachineState>()), window_(windowSetup(), *this)
{
    if (zoom_ != kNormalZoom) {
        window_.setZoom(zoom_);
        sized(lastWidth_, lastHeight_);
    }
}

Shell::~Shell() = default;

void Shell::sized(int width, int height)
{
    lastWidth_ = width;
    lastHeight_ = height;
    // The gutter widens with its text in the projector view, and the editor
    // keeps its distance from it; at the normal size the gutter is 36 pixels
    // wide and the editor starts at 60.
    const int editorLeft = 10 + platform::zoomed(50, zoom_);
    window_.moveControl(kEditorId, editorLeft, 10, width - editorLeft - 10, height - 20);
    window_.moveControl(kGutterId, 10, 10, platform::zoomed(36, zoom_), height - 20);
    refreshGutter();
}

void Shell::editorViewChanged() { sized(lastWidth_, lastHeight_); }

void Shell::refreshGutter()
{
    const platform::EditorView view = window_.editorView();
    window_.setGutterText(gutterText(view.firstVisibleLine, view.fullyVisibleRows));
}

void Shell::command(int id)
{
    switch (id) {
    case resources::menu::kOpen: openFile(); break;
    case resources::menu::kSaveAs: saveFileAs(); break;
    case resources::menu::kOverwriteSave:
        // Until a file is current there is nothing to overwrite.
        if (currentPath_.empty()) {
            saveFileAs();
        } else {
            saveFile();
        }
        break;
    case resources::menu::kRun: run(); break;
    default: break;
    }
}

bool Shell::keyPressed(platform::KeyPress press)
{
    for (const KeyAction& action : kKeyActions) {
        if (action.press == press) {
            (this->*action.act)();
            return true;
        }
    }
    return false;
}

void Shell::zoomIn() { setZoom(zoomedIn(zoom_)); }
void Shell::zoomOut() { setZoom(zoomedOut(zoom_)); }
void Shell::zoomToNormal() { setZoom(kNormalZoom); }

void Shell::setZoom(int percent)
{
    if (percent == zoom_) {
        return;
    }
    zoom_ = percent;
    window_.setZoom(percent);
    sized(lastWidth_, lastHeight_);
}

// A guide the system could not open leaves nothing else to do: there is no
// other place the program could show it.
void Shell::openGuide() { window_.openGuide(); }

void Shell::run() { runwin::runProgram(window_.window(), window_.editorBytes(), *machine_); }

}  // namespace tavlo::shell
