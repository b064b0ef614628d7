// The file commands: Open, Save As and Overwrite save move the editor's
// bytes between the editor and a file, unchanged.
#include <cstdio>

#include "file_dialogs.h"
#include "message_box.h"
#include "program_file.h"
#include "shell.h"

namespace tavlo::shell {

namespace {

constexpr platform::FileDialogTexts kOpenTexts{"Tavloのソースファイルを選択して下さい。", "Tavloのソースファイル(*.*)"};
constexpr platform::FileDialogTexts kSaveTexts{"保存先を選択して下さい。", "Tavloのソースファイル(*.*)"};
constexpr std::string_view kTooLargeText = "ファイルサイズが大きすぎます";
constexpr std::string_view kTooLargeCaption = "最大サイズをオーバーしました。";
constexpr std::string_view kSaveFailedCaption = "ファイルクローズエラー";

// The box names only the file, so the reason goes to standard error, where a
// teacher can find it.
bool saved(const std::string& path, std::string_view bytes)
{
    // The result goes back to the caller, which shows the message box; here the error is only
    // written out.
    const text::WriteResult result = text::writeProgramFile(path, bytes);
    if (!result.ok) {
        std::fprintf(stderr, "tavlo: %s\n", result.error.c_str());
    }
    return result.ok;
}

}  // namespace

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
    // Any other status leaves the editor, the title and the current path as they were.
    if (file.status != text::ReadStatus::Ok) {
        return;
    }
    window_.setEditorBytes(file.bytes);
    // Lays the window out again at its last known size, which also renumbers the gutter for the
    // text just loaded.
    editorViewChanged();
    setCurrentFile(choice->path, choice->fileName);
}

void Shell::saveFileAs()
{
    // The bytes are taken before the dialog opens, and an empty editor returns without asking for
    // a place to save.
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
    // Reached only after a successful write, so a failed or abandoned save leaves the earlier file
    // current and a later Overwrite save still goes there.
    setCurrentFile(choice->path, choice->fileName);
}

void Shell::saveFile()
{
    const std::string bytes = window_.editorBytes();
    if (bytes.empty()) {
        return;
    }
    // command() calls this only when currentPath_ is not empty; otherwise it turns to
    // saveFileAs(). The path and title stay the same, so nothing is updated on success.
    if (!saved(currentPath_, bytes)) {
        platform::showMessageBox(window_.window(), currentPath_, kSaveFailedCaption);
    }
}

void Shell::setCurrentFile(const std::string& path, const std::string& fileName)
{
    // Once this path is not empty, Overwrite save writes to it without asking. The title gets only
    // the file name, as in "Tavlo Type RZ-7 - a.txt".
    currentPath_ = path;
    window_.setTitle(std::string(kAppTitle) + " - " + fileName);
}

}  // namespace tavlo::shell
