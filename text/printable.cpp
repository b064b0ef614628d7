#include "printable.h"

#include <cstddef>

namespace tavlo::text {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
// U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8. A terminal
// takes some of them as commands (U+009B starts an escape sequence), as it
// takes the ASCII ones.
constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;

void appendEscaped(std::string& out, unsigned char byte)
{
    out += "\\x";
    out += kHexDigits[byte >> 4U];
    out += kHexDigits[byte & 0x0FU];
}

}  // namespace

std::string printable(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte == kC1Lead && i + 1 < raw.size() && static_cast<unsigned char>(raw[i + 1]) >= kFirstC1 &&
            static_cast<unsigned char>(raw[i + 1]) <= kLastC1) {
            appendEscaped(out, byte);
            appendEscaped(out, static_cast<unsigned char>(raw[++i]));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < kFirstPrintable || byte == kDelete) {
            appendEscaped(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tavlo::text
