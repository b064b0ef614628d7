#include "shell.h"

#include <cstdio>

#include "dialogs.h"
#include "file_dialogs.h"
#include "gutter_text.h"
#include "menu.h"
#include "message_box.h"
#include "program_file.h"
#include "run_dialog.h"

namespace tavlo::shell {

// What the editor holds is what a run and a save take.
static_assert(platform::kEditorByteLimit == kEditorTextLimit);

namespace {

constexpr int kEditorId = 1000;
constexpr int kGutterId = 1001;

// The window's initial outer size is also the smallest it can be made.
constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 300;

constexpr platform::FileDialogTexts kOpenTexts{"Tavloのソースファイルを選択して下さい。", "Tavloのソースファイル(*.*)"};
constexpr platform::FileDialogTexts kSaveTexts{"保存先を選択して下さい。", "Tavloのソースファイル(*.*)"};
constexpr std::string_view kTooLargeText = "ファイルサイズが大きすぎます";
constexpr std::string_view kTooLargeCaption = "最大サイズをオーバーしました。";
constexpr std::string_view kSaveFailedCaption = "ファイルクローズエラー";

// The box names only the file, so the reason goes to standard error, where a
// teacher can find it.
bool saved(const std::string& path, std::string_view bytes)
{
    const text::WriteResult result = text::writeProgramFile(path, bytes);
    if (!result.ok) {
        std::fprintf(stderr, "tavlo: %s\n", result.error.c_str());
    }
    return result.ok;
}

platform::MainWindowSpec windowSpec()
{
    return {kAppTitle, resources::kMenu, kWindowWidth, kWindowHeight, kEditorId, kGutterId, "プログラム", "行番号"};
}

}  // namespace

Shell::Shell() : machine_(std::make_unique<MachineState>()), window_(windowSpec(), *this) {}

Shell::~Shell() = default;

void Shell::sized(int width, int height)
{
    lastWidth_ = width;
    lastHeight_ = height;
    window_.moveControl(kEditorId, 60, 10, width - 70, height - 20);
    window_.moveControl(kGutterId, 10, 10, 36, height - 20);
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

void Shell::run() { runwin::runProgram(window_.window(), window_.editorBytes(), *machine_); }

void Shell::openFile()
{
    const auto choice = platform::askFileToOpen(window_.window(), kOpenTexts);
    if (!choice) {
        return;
    }
    const text::ReadResult file = text::readProgramFile(choice->path);
    if (file.status == text::ReadStatus::TooLarge) {
        platform::showMessageBox(window_.window(), kTooLargeText, kTooLargeCaption);
        return;
    }
    if (file.status != text::ReadStatus::Ok) {
        return;
    }
    window_.setEditorBytes(file.bytes);
    editorViewChanged();
    setCurrentFile(choice->path, choice->fileName);
}

void Shell::saveFileAs()
{
    const std::string bytes = window_.editorBytes();
    if (bytes.empty()) {
        return;
    }
    const auto choice = platform::askFileToSave(window_.window(), kSaveTexts);
    if (!choice) {
        return;
    }
    if (!saved(choice->path, bytes)) {
        platform::showMessageBox(window_.window(), choice->path, kSaveFailedCaption);
        return;
    }
    setCurrentFile(choice->path, choice->fileName);
}

void Shell::saveFile()
{
    const std::string bytes = window_.editorBytes();
    if (bytes.empty()) {
        return;
    }
    if (!saved(currentPath_, bytes)) {
        platform::showMessageBox(window_.window(), currentPath_, kSaveFailedCaption);
    }
}

void Shell::setCurrentFile(const std::string& path, const std::string& fileName)
{
    currentPath_ = path;
    window_.setTitle(std::string(kAppTitle) + " - " + fileName);
}

}  // namespace tavlo::shell
