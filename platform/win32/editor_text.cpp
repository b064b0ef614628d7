#include "editor_text.h"

#include <algorithm>
#include <vector>

#include "cp932.h"

namespace tavlo::platform::win32 {

using editor::splitLines;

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

namespace {

constexpr char16_t kFirstNonAscii = 0x80;

// Whether a character can read back as something else: a placeholder, a CR
// inside a line, or one with no CP932 form. Every other character's bytes
// read back as itself wherever it stands.
bool mayReadDifferently(char16_t c)
{
    return cp932::isPlaceholder(c) || c == u'\r' ||
           (c >= kFirstNonAscii && cp932::encodedLength(std::u16string_view(&c, 1)) == 0);
}

std::optional<std::u16string> lineAsItReads(std::u16string_view line)
{
    if (std::none_of(line.begin(), line.end(), mayReadDifferently)) {
        return std::nullopt;
    }
    std::u16string read = cp932::decode(cp932::encode(line));
    if (read == line) {
        return std::nullopt;
    }
    return read;
}

}  // namespace

// Line by line, and only the lines with a character that may read
// differently are read back, since this runs after every edit.
std::optional<std::u16string> asItReads(std::u16string_view controlText)
{
    std::optional<std::u16string> read;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = controlText.find(u'\n', start);
        const std::size_t end = lf == std::u16string_view::npos ? controlText.size() : lf;
        const bool crLf = lf != std::u16string_view::npos && end > start && controlText[end - 1] == u'\r';
        const std::size_t textEnd = crLf ? end - 1 : end;
        const std::u16string_view line = controlText.substr(start, textEnd - start);
        const std::optional<std::u16string> changed = lineAsItReads(line);
        if (changed && !read) {
            read.emplace(controlText.substr(0, start));
        }
        if (read) {
            *read += changed ? std::u16string_view(*changed) : line;
            *read += controlText.substr(textEnd, lf == std::u16string_view::npos ? 0 : lf + 1 - textEnd);
        }
        if (lf == std::u16string_view::npos) {
            return read;
        }
        start = lf + 1;
    }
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
