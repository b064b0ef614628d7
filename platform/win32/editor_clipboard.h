// The editor's text on the system clipboard.
//
// A copy puts the selection there twice: its exact bytes, in a format of the
// editor's own, so that pasting into an editor gives back every byte and
// break kind, placeholders included; and as plain text for other programs,
// every break CR LF and placeholders kept as the private-use characters they
// are. Plain text from elsewhere is typed text: each of its breaks becomes
// CR LF, and what CP932 cannot hold (placeholders among it) is left out.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "editor_bytes.h"

namespace tavlo::platform::win32 {

using editor::TypedLines;

// The name of the editor's own clipboard format, as every editor of this
// program registers it.
inline constexpr const wchar_t* kByteClipboardFormat = L"application/x-tavlo-cp932";

// False when the clipboard could not be opened or written.
bool copyToClipboard(HWND owner, std::string_view bytes, std::u16string_view plainText);

// What a paste inserts, or nothing when the clipboard holds no text.
std::optional<TypedLines> pastedLines(HWND owner);

}  // namespace tavlo::platform::win32
