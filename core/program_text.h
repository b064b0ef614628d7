// The run's copy of the program and the routines that address it by line.
//
// The machine has no memory of its own: the program text is its memory. Every
// routine here works on bytes; mnemonics, digits, signs and line breaks are
// ASCII, so the text's code page never matters to the interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tavlo {

using LineNumber = std::int32_t;

// A run, and a save, take at most this many characters of the editor's text.
inline constexpr int kEditorTextLimit = 9998;
// The program text holds at most this many characters (plus a terminator):
// the editor's whole text and the one character a store may add past it,
// so that raising the editor's limit raises the capacity with it.
inline constexpr int kProgramCapacity = kEditorTextLimit + 1;
// A fetched line holds at most this many characters; longer lines are cut.
inline constexpr int kLineCapacity = 1024;

class ProgramText {
public:
    ProgramText() = default;

    // Replaces the text by the first kEditorTextLimit characters of `source`,
    // stopping early at a zero byte as a terminated string would.
    void assign(std::string_view source);

    std::string_view view() const { return {chars_.data(), static_cast<std::size_t>(length_)}; }
    int length() const { return length_; }

    // Replaces the characters [begin, end) by `replacement`. Refuses, and
    // changes nothing, when the result would exceed kProgramCapacity.
    bool replaceRange(int begin, int end, std::string_view replacement);

private:
    // One extra byte keeps the text terminated for anyone who wants a C string.
    std::array<char, kProgramCapacity + 1> chars_{};
    int length_ = 0;
};

// A line as fetchLine copies it: without its LF, with a CR before that LF.
struct LineBuffer {
    // Left uninitialised on purpose: a step fetches into one on every press,
    // fetchLine always writes the terminator, and nothing reads past it.
    std::array<char, kLineCapacity + 1> chars;
    int length = 0;

    std::string_view view() const { return {chars.data(), static_cast<std::size_t>(length)}; }
};

enum FindFlags : int {
    FindIgnoreCase = 1 << 0,
    FindReturnEnd = 1 << 1,
};

inline constexpr int kNotFound = -1;

// True when the two characters are equal; with FindIgnoreCase each one in
// 'a'..'z' is first raised to its upper-case letter, and nothing else folds.
bool charsEqual(int a, int b, int flags);

// Index of the first occurrence of `pattern` at or after `start`, or the index
// of its last character with FindReturnEnd; kNotFound when there is none.
int findText(std::string_view text, std::string_view pattern, int start, int flags);

// Copies line `n` into `out`, cutting it after kLineCapacity characters.
// Fails for a negative `n`, a line past the last LF, and the empty rest after
// a final LF.
bool fetchLine(std::string_view text, LineBuffer& out, LineNumber n);

// Replaces the characters of line `n` (not its LF, nor a CR right before that
// LF) by `value` in decimal. Line n exists when the text has at least n LFs,
// so the empty place after a final LF can be stored into. Fails, leaving the
// text unchanged, when the line does not exist or the result would not fit.
bool storeNumberInLine(ProgramText& text, LineNumber n, std::int32_t value);

// The one text-to-number conversion, in the manner of atoi: white space, one
// optional sign, then digits, wrapping modulo 2^32. No digits give 0. The
// view ends at its end or at a zero byte, whichever comes first.
std::int32_t parseNumber(std::string_view s);

}  // namespace tavlo
