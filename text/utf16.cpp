/*
 * Converts names between UTF-8 and UTF-16 one code point at a time. Decoding UTF-8 is strict: the
 * first malformed sequence discards the whole result. The other direction has no failure path and
 * sends each code point, joined from a pair where there is one, through a shared encoder.
 */
#include "utf16.h"

#include <cstdint>

namespace tavlo::text {
namespace {

// A four-byte sequence has room for 21 bits, up to 0x1FFFFF, so toUtf16 has to check this limit
// separately.
constexpr char32_t kLargestCodePoint = 0x10FFFF;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char16_t kHighSurrogate = 0xD800;
constexpr char16_t kLowSurrogate = 0xDC00;
constexpr char16_t kPastSurrogates = 0xE000;
constexpr char32_t kSurrogateBits = 0x3FF;

bool isHigh(char16_t unit) { return unit >= kHighSurrogate && unit < kLowSurrogate; }
bool isLow(char16_t unit) { return unit >= kLowSurrogate && unit < kPastSurrogates; }

void appendUtf8(std::string& out, char32_t code)
{
    const auto byte = [&out](char32_t value) { out += static_cast<char>(static_cast<unsigned char>(value)); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | (code >> 6));
        byte(0x80 | (code & 0x3F));
    } else if (code < kFirstSupplementary) {
        byte(0xE0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3F));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::optional<std::u16string> toUtf16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input: one to three bytes become one unit, and four bytes become two.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 0;
        char32_t code = 0;
        // The least code point that needs this many bytes. C0 AF decodes to 0x2F, below the 0x80
        // of a two-byte form, and is refused.
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0U) == 0xC0U) {
            length = 2;
            code = lead & 0x1FU;
            smallest = 0x80;
        } else if ((lead & 0xF0U) == 0xE0U) {
            length = 3;
            code = lead & 0x0FU;
            smallest = 0x800;
        } else if ((lead & 0xF8U) == 0xF0U) {
            length = 4;
            code = lead & 0x07U;
            smallest = kFirstSupplementary;
        } else {
            // A continuation byte with no lead before it, or a byte from 0xF8 up.
            return std::nullopt;
        }
        // Keeps the loop below from reading past the end when the last character is cut short; i
        // is below the size here, so the subtraction cannot wrap.
        if (utf8.size() - i < length) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0U) != 0x80U) {
                return std::nullopt;
            }
            code = (code << 6) | (next & 0x3FU);
        }
        // Overlong forms would give one name two spellings.
        if (code < smallest || code > kLargestCodePoint) {
            return std::nullopt;
        }
        if (code < kFirstSupplementary) {
            out += static_cast<char16_t>(code);
        } else {
            // The 20 bits left after the subtraction are split in halves: U+1F600 gives offset
            // 0xF600, then 0x3D and 0x200, so the pair is D83D DE00.
            const char32_t offset = code - kFirstSupplementary;
            out += static_cast<char16_t>(kHighSurrogate + (offset >> 10));
            out += static_cast<char16_t>(kLowSurrogate + (offset & kSurrogateBits));
        }
        i += length;
    }
    return out;
}

std::string toUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (isHigh(unit) && i + 1 < utf16.size() && isLow(utf16[i + 1])) {
            const char32_t high = unit - kHighSurrogate;
            const char32_t low = utf16[i + 1] - kLowSurrogate;
            appendUtf8(out, kFirstSupplementary + ((high << 10) | low));
            // The low half went into this code point; without the skip it would be written again
            // as an unpaired one.
            ++i;
        } else {
            // A unit outside a pair is its own code point, so a lone D800 becomes ED A0 80.
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace tavlo::text
