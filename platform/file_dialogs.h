// The open-file and save-file dialogs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "window.h"

namespace tavlo::platform {

struct FileChoice {
    std::string path;      // full path, UTF-8
    std::string fileName;  // the name without its folder, UTF-8
};

struct FileDialogTexts {
    std::string_view title;       // UTF-8
    std::string_view filterName;  // what the dialog calls the one filter; it lists every file
};

// Both return nothing when the user cancels. The open dialog only accepts a
// file that exists; the save dialog asks before an existing file is replaced.
std::optional<FileChoice> askFileToOpen(WindowRef owner, const FileDialogTexts& texts);
std::optional<FileChoice> askFileToSave(WindowRef owner, const FileDialogTexts& texts);

}  // namespace tavlo::platform
