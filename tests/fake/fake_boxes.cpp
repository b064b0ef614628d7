// Message boxes and file dialogs: recorded, and answered from the script.
#include <filesystem>

#include "file_dialogs.h"
#include "message_box.h"
#include "fake_platform.h"
#include "fake_recorder.h"

namespace tavlo::platform {

using fake::ScriptError;
using fake::detail::nameOf;
using fake::detail::inQuotes;
using fake::detail::write;

namespace {

// Serves both askFileToOpen and askFileToSave, which differ only in `kind`. The record and the log
// line are written before the script is consulted, so a test still finds the dialog in them when
// no answer was scripted and takeAnswer throws.
std::optional<FileChoice> askFile(fake::FileDialogKind kind, WindowRef owner, const FileDialogTexts& texts)
{
    const char* what = kind == fake::FileDialogKind::Open ? "open" : "save";
    fake::detail::recorder().files.push_back(
        {kind, nameOf(owner), std::string(texts.title), std::string(texts.filterName)});
    write(std::string("file dialog to ") + what + " over " + nameOf(owner) + " " + inQuotes(texts.title) + " " +
          inQuotes(texts.filterName));
    const fake::detail::Answer answer = fake::detail::takeAnswer(std::string("a file dialog to ") + what);
    const auto* file = std::get_if<fake::detail::FileAnswer>(&answer);
    // The pointer is null for an answer meant for a dialog or a message box. A file answer must
    // also match in kind, so one queued for Save does not serve an Open dialog.
    if (file == nullptr || file->kind != kind) {
        throw ScriptError(std::string("a file dialog to ") + what + " opened where the script expected another window");
    }
    if (!file->path) {
        write("user cancels");
        return std::nullopt;
    }
    write("user picks " + inQuotes(*file->path));
    // The second part is the last component of the path: "docs/a.txt" gives "a.txt".
    return FileChoice{*file->path, std::filesystem::path(*file->path).filename().string()};
}

}  // namespace

void showMessageBox(WindowRef owner, std::string_view text, std::string_view caption)
{
    fake::detail::recorder().boxes.push_back({nameOf(owner), std::string(text), std::string(caption)});
    write("message box over " + nameOf(owner) + " " + inQuotes(text) + " " + inQuotes(caption));
    const fake::detail::Answer answer = fake::detail::takeAnswer("message box " + inQuotes(text));
    // A box has no result to hand back, so its answer carries no data: what counts is that it
    // stands at this place in the queue.
    if (!std::holds_alternative<fake::detail::MessageBoxAnswer>(answer)) {
        throw ScriptError("message box " + inQuotes(text) + " opened where the script expected another window");
    }
    write("user dismisses the box");
}

std::optional<FileChoice> askFileToOpen(WindowRef owner, const FileDialogTexts& texts)
{
    return askFile(fake::FileDialogKind::Open, owner, texts);
}

std::optional<FileChoice> askFileToSave(WindowRef owner, const FileDialogTexts& texts)
{
    return askFile(fake::FileDialogKind::Save, owner, texts);
}

}  // namespace tavlo::platform
