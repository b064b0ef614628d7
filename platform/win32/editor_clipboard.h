// The editor's text on the system clipboard, for the engine's edits that
// reach it (editor/edit_commands.h).
//
// A copy puts the selection there twice: its exact bytes, in a format of the
// editor's own, so that pasting into an editor gives back every byte and
// break kind, placeholders included; and as plain text for other programs,
// every break CR LF and placeholders kept as the private-use characters they
// are. What a paste of either does is the editor engine's to say.
#pragma once

#include <windows.h>

#include <optional>

#include "edit_commands.h"

namespace tavlo::platform::win32 {

// The name of the editor's own clipboard format, as every editor of this
// program registers it.
inline constexpr const wchar_t* kByteClipboardFormat = L"application/x-tavlo-cp932";

class SystemClipboard final : public editor::EditorClipboard {
public:
    // The clipboard is opened for `owner`, for the length of one copy or
    // paste.
    explicit SystemClipboard(HWND owner) : owner_(owner) {}

    // False when the clipboard could not be opened or written.
    bool put(const editor::EditorClip& clip) override;
    std::optional<editor::Carried> content() override;
    bool holdsText() override;

private:
    HWND owner_;
};

// The editor's own format, registered, and the two kinds of block as the
// clipboard or a drag holds them: the exact bytes of the editor's format,
// and plain text (CF_UNICODETEXT); nothing when a block cannot be read.
UINT byteFormat();
std::optional<std::string> bytesOfBlock(HANDLE block);
std::optional<std::u16string> textOfBlock(HANDLE block);

}  // namespace tavlo::platform::win32
