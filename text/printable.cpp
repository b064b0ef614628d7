/*
 * Copies the bytes in one pass, testing the short escapes before the hex form that would also
 * match newline, return and tab.
 */
#include "printable.h"

namespace tavlo::text {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

}  // namespace

std::string printable(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (const char c : raw) {
        // Where char is signed, a UTF-8 byte of 0x80 or more would be negative and escaped as a
        // control byte.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < kFirstPrintable || byte == kDelete) {
            out += "\\x";
            // High digit first: 0x1B gives 1, then b.
            out += kHexDigits[byte >> 4U];
            out += kHexDigits[byte & 0x0FU];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tavlo::text
