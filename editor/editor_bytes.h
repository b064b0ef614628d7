// The editor's text as lines, and the program's bytes they stand for.
//
// Lines end at LF. A CR right before that LF makes the break CR LF; any other
// CR stays inside its line, where the codec shows it as the placeholder
// U+F70D. The last line has no break, so bytes ending in a break end with an
// empty line. Joining the lines gives back the bytes exactly: LF and CR LF
// are ASCII and never part of a double-byte code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo::editor {

enum class LineBreak : std::uint8_t {
    None,
    Lf,
    CrLf,
};

struct EditorLine {
    std::u16string text;
    LineBreak lineBreak = LineBreak::None;

    bool operator==(const EditorLine&) const = default;
};

std::string_view lineBreakBytes(LineBreak lineBreak);

// Always at least one line; the empty text is one empty line.
std::vector<EditorLine> splitLines(std::string_view bytes);

std::string joinLines(std::span<const EditorLine> lines);

struct TypedLines {
    // At least one line; every break is CR LF and the last line has none.
    std::vector<EditorLine> lines;
    // True when a character was left out (see cp932::normalizeTyped).
    bool refusedAny = false;
};

// Text a user typed or pasted from elsewhere, as the lines to insert. CR LF,
// LF and a lone CR each become a CR LF break, which is what Return types.
TypedLines typedLines(std::u16string_view typed);

// The bytes the lines take, breaks included.
std::size_t byteLength(std::span<const EditorLine> lines);

// The lines as a text box that keeps both break kinds holds them: each
// line's text, then its break as the characters it is ("\r\n" or "\n"),
// without the break after the last of them.
std::u16string withTheirBreaks(std::span<const EditorLine> lines);

// Plain text with every LF made CR LF, as other programs on a system whose
// breaks are CR LF expect it on the clipboard.
std::u16string withCrLfBreaks(std::u16string_view text);

}  // namespace tavlo::editor
