/*
 * Builds the results that reads and saves hand back, pairing each failure's fault with its message
 * and turning a filled read buffer into text or a refusal.
 */
#include "file_rules.h"

#include <algorithm>
#include <utility>

#include "printable.h"

namespace tavlo::text {

std::optional<std::string> zeroByteInName(const std::string& path)
{
    if (path.find('\0') == std::string::npos) {
        return std::nullopt;
    }
    // A name of a, zero byte, b is shown as a\x00b.
    return "the file name " + printable(path) + " holds a zero byte";
}

ReadResult readRefusal(ReadStatus status, FileFault fault, std::string error)
{
    return ReadResult{status, {}, std::move(error), fault};
}

WriteResult saveFailure(FileFault fault, std::string error) { return WriteResult{false, std::move(error), fault}; }

ReadResult readResultOf(const std::string& path, std::string bytes, std::size_t got)
{
    // Judged before the cut at a zero byte, so an oversized file is refused even if its text ends
    // early.
    if (got >= kRefusedProgramFileSize) {
        return readRefusal(ReadStatus::TooLarge, FileFault::TooLarge, printable(path) + " is too large: files of " +
                                                     std::to_string(kRefusedProgramFileSize) +
                                                     " bytes or more cannot be opened");
    }
    // Drops the buffer's unread tail; with no zero byte left, find gives npos, the largest size,
    // and min keeps all `got` bytes.
    bytes.resize(got);
    // A zero byte ends the text, as it ends the editor's terminated string.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return ReadResult{ReadStatus::Ok, std::move(bytes), {}, FileFault::None};
}

}  // namespace tavlo::text
