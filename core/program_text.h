// The run's copy of the program and the routines that address it by line.
//
// The machine has no memory of its own: the program text is its memory. Every
// routine here works on bytes; mnemonics, digits, signs and line breaks are
// ASCII, so the text's code page never matters to the interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

// The text keeps, with its characters, the index where each of its lines
// starts, so that a step finds its line without walking the text from the
// start. The index changes only where the characters do: assign and
// replaceRange are the only ways to change them, and both keep it right.
class ProgramText {
public:
    ProgramText() = default;

    // Replaces the text by the first kEditorTextLimit characters of `source`,
    // stopping early at a zero byte as a terminated string would.
    void assign(std::string_view source);

    std::string_view view() const { return {chars_.data(), static_cast<std::size_t>(length_)}; }
    int length() const { return length_; }

    // Replaces the characters [begin, end) by `replacement`, which may add or
    // remove line feeds. Refuses, and changes nothing, when the result would
    // exceed kProgramCapacity.
    bool replaceRange(int begin, int end, std::string_view replacement);

    // The line feeds in the text: its lines are numbered 0 to lineFeeds().
    int lineFeeds() const { return lineFeeds_; }
    // Index where line `n` starts: just after its n-th LF, 0 for line 0, or
    // kNotFound when the text has fewer than n LFs. It may equal length()
    // (the empty place after a final LF).
    int lineStart(LineNumber n) const;
    // Index just past line `n`'s characters: its LF, or the end of the text
    // for the last line. Only for 0 <= n <= lineFeeds().
    int lineEnd(LineNumber n) const;

private:
    // Line starts are stored in 16 bits, which every index of the text fits.
    using Index = std::uint16_t;
    static_assert(kProgramCapacity <= 0xFFFF, "a line start must fit an Index");

    // Records, from entry `first` on, the starts of the lines after each LF
    // of `chars` (which begins at index `offset` of the text); returns the
    // entry after the last one written.
    int indexLineFeeds(int first, std::string_view chars, int offset);

    // One extra byte keeps the text terminated for anyone who wants a C string.
    std::array<char, kProgramCapacity + 1> chars_{};
    int length_ = 0;
    // lineStarts_[k] is the start of line k. A text of kProgramCapacity line
    // feeds has one line more than that.
    std::array<Index, kProgramCapacity + 1> lineStarts_{};
    int lineFeeds_ = 0;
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
// a final LF. This one walks the text from its start to the line.
bool fetchLine(std::string_view text, LineBuffer& out, LineNumber n);

// Line `n` as fetchLine would copy it, found through the text's index of
// line starts, as a view into the text that stays valid until the text next
// changes; std::nullopt where fetchLine fails. The step reads its lines
// from here, neither walking nor copying the text.
std::optional<std::string_view> lineView(const ProgramText& text, LineNumber n);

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
