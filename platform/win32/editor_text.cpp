#include "editor_text.h"

#include <vector>

#include "cp932.h"

namespace tavlo::platform::win32 {

std::u16string controlTextOf(std::span<const EditorLine> lines)
{
    std::u16string text;
    for (const EditorLine& line : lines) {
        text += line.text;
        switch (line.lineBreak) {
        case LineBreak::CrLf:
            text += u"\r\n";
            break;
        case LineBreak::Lf:
            text += u'\n';
            break;
        case LineBreak::None:
            break;
        }
    }
    return text;
}

std::u16string controlTextOf(std::string_view bytes)
{
    const std::vector<EditorLine> lines = splitLines(bytes);
    return controlTextOf(lines);
}

// CR and LF are their own bytes to the codec, so the breaks need no
// separate handling.
std::string bytesOf(std::u16string_view controlText) { return cp932::encode(controlText); }

std::size_t byteCountOf(std::u16string_view controlText) { return cp932::encodedLength(controlText); }

bool holdsOnlyCp932(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (cp932::encodedLength(text.substr(i, 1)) == 0) {
            return false;
        }
    }
    return true;
}

std::u16string withCrLfBreaks(std::u16string_view controlText)
{
    std::u16string text;
    text.reserve(controlText.size());
    for (std::size_t i = 0; i < controlText.size(); ++i) {
        const char16_t c = controlText[i];
        if (c == u'\n' && (i == 0 || controlText[i - 1] != u'\r')) {
            text += u'\r';
        }
        text += c;
    }
    return text;
}

std::optional<std::u16string> asItReads(std::u16string_view controlText)
{
    std::u16string read = controlTextOf(bytesOf(controlText));
    if (read == controlText) {
        return std::nullopt;
    }
    return read;
}

std::size_t positionAtBytes(std::u16string_view controlText, std::size_t bytes)
{
    std::size_t position = 0;
    for (std::size_t counted = 0; position < controlText.size() && counted < bytes; ++position) {
        counted += cp932::encodedLength(controlText.substr(position, 1));
    }
    return position;
}

}  // namespace tavlo::platform::win32
