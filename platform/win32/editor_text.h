// The program's bytes as the EDIT control holds them, and back.
//
// The control holds each line's characters, decoded by the shared codec, and
// each break as itself: CR LF as "\r\n", a bare LF as "\n". The codec decodes
// every other CR to its placeholder, so no lone CR ever reaches the control,
// and the control's text encodes back to the very bytes it came from. An EDIT
// control that breaks lines at a bare LF (Wine's, and Windows' own from
// Windows 10 1809 on, once told to) shows both kinds as line breaks.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "editor_bytes.h"

namespace tavlo::platform::win32 {

using editor::EditorLine;
using editor::LineBreak;

std::u16string controlTextOf(std::span<const EditorLine> lines);
std::u16string controlTextOf(std::string_view bytes);

std::string bytesOf(std::u16string_view controlText);
std::size_t byteCountOf(std::u16string_view controlText);
// True when every character has a CP932 form.
bool holdsOnlyCp932(std::u16string_view text);

// The text with every break as CR LF, as other programs on Windows expect
// plain text to be.
std::u16string withCrLfBreaks(std::u16string_view controlText);

// The control's text as its bytes read back, when that differs from what it
// shows. Two placeholders, or a placeholder beside a character, can form a
// double-byte code once an edit has put them side by side; a lone CR or a
// character CP932 cannot hold, which no path of the editor puts in, would
// read back as a placeholder or not at all.
std::optional<std::u16string> asItReads(std::u16string_view controlText);

// The position in `controlText` at or after `bytes` bytes from its start,
// rounded up to a whole character.
std::size_t positionAtBytes(std::u16string_view controlText, std::size_t bytes);

}  // namespace tavlo::platform::win32
