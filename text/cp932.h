// Code page 932 (Shift_JIS as Windows extends it) to UTF-16 and back, for
// the editor's text.
//
// The program's text is bytes, and the editor must hand back every byte it
// was given, so decoding is total and encoding reverses it exactly: for any
// bytes b, encode(decode(b)) == b. Bytes that are no CP932 character, and
// both bytes of each double-byte code that iconv would not encode back to
// the same bytes, decode to a placeholder: U+F700 plus the byte, a private
// code point no CP932 character decodes to. Control bytes other than TAB and
// LF, CR included, decode to placeholders too, so that nothing invisible or
// treated specially by a text layout reaches the editor; splitting lines at
// LF is the byte model's business, not the codec's.
//
// What the bytes mean is what glibc's iconv ("CP932") makes of them, written
// once into cp932_table.inc by make-cp932-table. The codec calls no
// converter, so every build reads and writes every byte alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlo::platform::cp932 {

inline constexpr char16_t kPlaceholderFirst = 0xF700;
inline constexpr char16_t kPlaceholderLast = 0xF7FF;

constexpr char16_t placeholderFor(unsigned char byte)
{
    return static_cast<char16_t>(kPlaceholderFirst + byte);
}

constexpr bool isPlaceholder(char16_t c)
{
    return c >= kPlaceholderFirst && c <= kPlaceholderLast;
}

// At most one UTF-16 code unit per byte.
std::u16string decode(std::string_view bytes);
void appendDecoded(std::string_view bytes, std::u16string& out);

// Placeholders become their bytes again. A code unit that has no CP932 form
// (only text that did not come from decode or normalizeTyped has one) is
// left out, and encodedLength does not count it.
std::string encode(std::u16string_view text);
void appendEncoded(std::u16string_view text, std::string& out);
std::size_t encodedLength(std::u16string_view text);

struct TypedText {
    // What to insert: every character has a CP932 form that decodes back to
    // itself.
    std::u16string text;
    // True when at least one typed character was left out.
    bool refusedAny = false;
};

// Prepares text a user typed, pasted or composed for the editor, which is
// expected to have split it into lines first. A character with no CP932 form
// is left out: anything outside the BMP, lone surrogates, placeholders, and
// control characters other than TAB (CR and LF included). A character whose
// CP932 form decodes as another one (U+00A5 YEN SIGN is 5C, which reads as
// U+005C) is replaced by the one it reads back as, so what the user sees is
// what a save writes.
TypedText normalizeTyped(std::u16string_view typed);

}  // namespace tavlo::platform::cp932
