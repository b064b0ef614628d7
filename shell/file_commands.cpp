// The file commands: Open, Save As and Overwrite save move the editor's
// bytes between the editor and a file, unchanged.
#include <cstdio>

#include "file_dialogs.h"
#include "file_messages.h"
#include "message_box.h"
#include "program_file.h"
#include "shell.h"

namespace tavlo::shell {

namespace {

constexpr platform::FileDialogTexts kOpenTexts{"Tavloのソースファイルを選択して下さい。", "Tavloのソースファイル(*.*)"};
constexpr platform::FileDialogTexts kSaveTexts{"保存先を選択して下さい。", "Tavloのソースファイル(*.*)"};
constexpr std::string_view kTooLargeText = "ファイルサイズが大きすぎます";
constexpr std::string_view kTooLargeCaption = "最大サイズをオーバーしました。";

// The box says in Japanese what the cause is; the English details go to
// standard error as well, where a teacher can find them on Linux.
void reportFailure(const std::string& error) { std::fprintf(stderr, "tavlo: %s\n", error.c_str()); }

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
    if (file.status != text::ReadStatus::Ok) {
        reportFailure(file.error);
        platform::showMessageBox(window_.window(), fileFailureText(choice->path, file.fault), kOpenFailedCaption);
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
    if (const text::WriteResult result = text::writeProgramFile(choice->path, bytes); !result.ok) {
        reportFailure(result.error);
        platform::showMessageBox(window_.window(), fileFailureText(choice->path, result.fault), kSaveFailedCaption);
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
    if (const text::WriteResult result = text::writeProgramFile(currentPath_, bytes); !result.ok) {
        reportFailure(result.error);
        platform::showMessageBox(window_.window(), fileFailureText(currentPath_, result.fault), kSaveFailedCaption);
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
