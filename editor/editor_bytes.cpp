/*
 * Converts between CP932 bytes and UTF-16 lines that each remember their break, and prepares text
 * entering or leaving the editor. Program bytes pass through the codec's decode and appendEncoded,
 * while typed text passes through normalizeTyped, which may leave characters out. Joining,
 * counting and showing take their breaks from one function, so they agree on them.
 */
#include "editor_bytes.h"

#include <utility>

#include "cp932.h"

namespace tavlo::editor {

namespace cp932 = platform::cp932;

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";

}  // namespace

std::string_view lineBreakBytes(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf:
        return kCrLf;
    case LineBreak::Lf:
        return kLf;
    case LineBreak::None:
        break;
    }
    return {};
}

std::vector<EditorLine> splitLines(std::string_view bytes)
{
    std::vector<EditorLine> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = bytes.find('\n', start);
        if (lf == std::string_view::npos) {
            // When the bytes are empty or end in LF, start equals the size here; substr allows
            // that and yields the empty last line.
            lines.push_back({cp932::decode(bytes.substr(start)), LineBreak::None});
            return lines;
        }
        // Looking back only when lf > start stays inside this line and inside the bytes. For
        // "a\r\nb", lf is 2 and end is 1, so the line is "a" and the next starts at 3.
        const bool crLf = lf > start && bytes[lf - 1] == '\r';
        const std::size_t end = crLf ? lf - 1 : lf;
        lines.push_back({cp932::decode(bytes.substr(start, end - start)), crLf ? LineBreak::CrLf : LineBreak::Lf});
        start = lf + 1;
    }
}

std::string joinLines(std::span<const EditorLine> lines)
{
    std::string bytes;
    for (const EditorLine& line : lines) {
        cp932::appendEncoded(line.text, bytes);
        bytes += lineBreakBytes(line.lineBreak);
    }
    return bytes;
}

std::size_t byteLength(std::span<const EditorLine> lines)
{
    std::size_t length = 0;
    for (const EditorLine& line : lines) {
        length += cp932::encodedLength(line.text) + lineBreakBytes(line.lineBreak).size();
    }
    return length;
}

TypedLines typedLines(std::u16string_view typed)
{
    TypedLines result;
    std::size_t start = 0;
    while (true) {
        const std::size_t brk = typed.find_first_of(u"\r\n", start);
        const std::size_t end = brk == std::u16string_view::npos ? typed.size() : brk;
        cp932::TypedText line = cp932::normalizeTyped(typed.substr(start, end - start));
        result.refusedAny = result.refusedAny || line.refusedAny;
        if (brk == std::u16string_view::npos) {
            result.lines.push_back({std::move(line.text), LineBreak::None});
            return result;
        }
        result.lines.push_back({std::move(line.text), LineBreak::CrLf});
        // A CR LF pair is skipped whole, or its LF would add an empty line. In "a\r\nb" brk is 1
        // and start becomes 3.
        const bool crLf = typed[brk] == u'\r' && brk + 1 < typed.size() && typed[brk + 1] == u'\n';
        start = brk + (crLf ? 2 : 1);
    }
}

std::u16string withTheirBreaks(std::span<const EditorLine> lines)
{
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i].text;
        if (i + 1 < lines.size()) {
            const std::string_view lineBreak = lineBreakBytes(lines[i].lineBreak);
            // Break bytes are ASCII, so each widens unchanged to one UTF-16 unit.
            text.append(lineBreak.begin(), lineBreak.end());
        }
    }
    return text;
}

std::u16string withCrLfBreaks(std::u16string_view text)
{
    std::u16string crLf;
    crLf.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'\n') {
            // Expects bare LFs, as EditorModel::copy writes them: a CR already before the LF is
            // kept, and "\r\n" would become "\r\r\n".
            crLf += u'\r';
        }
        crLf += c;
    }
    return crLf;
}

}  // namespace tavlo::editor
