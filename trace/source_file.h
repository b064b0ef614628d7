// Reads a program file the way the application's Open does.
#pragma once

#include <string>

#include "program_text.h"

namespace tavlo::trace {

// Files of this many bytes or more are refused, as the editor's Open refuses them.
inline constexpr long kRefusedFileSize = kEditorTextLimit + 1;

struct SourceFile {
    bool ok = false;
    std::string text;   // up to the first zero byte
    std::string error;  // why the file could not be read, when !ok
};

SourceFile readSourceFile(const std::string& path);

}  // namespace tavlo::trace
