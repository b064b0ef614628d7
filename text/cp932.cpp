#include "cp932.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "cp932_table.inc"

namespace tavlo::platform::cp932 {

namespace {

constexpr std::size_t kByteValues = 256;
constexpr std::size_t kCodeUnits = 0x10000;
constexpr std::size_t kMaxEncodedChar = 2;

// Pair entries that are not a character. Zero can be neither half of a
// double-byte code's result, and U+FFFF is no CP932 character. The data
// marks them otherwise, but the decoding loop tests for zero fastest.
constexpr char16_t kNoPair = 0;
constexpr char16_t kDuplicatePair = 0xFFFF;
// Encoded entries hold one byte (below 0x100) or a lead and a trail byte;
// FF FF is no CP932 code.
constexpr std::uint16_t kNoEncoding = 0xFFFF;
constexpr std::uint16_t kFirstDoubleByte = 0x100;
// What normalizing a refused character gives; U+0000 is refused anyway.
constexpr char16_t kRefused = 0;

constexpr char16_t kTab = u'\t';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kDelete = 0x7F;
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kFirstSurrogate = 0xD800;
constexpr char16_t kLastSurrogate = 0xDFFF;

// Decoding tries a pair before a single byte, so no byte that decodes alone
// may start one; and one-way characters are found by binary search. (The
// classic algorithms, not the ranges ones: the browser build's standard
// library has no ranges algorithms yet.)
static_assert(std::all_of(table::kLeads.begin(), table::kLeads.end(),
                          [](unsigned char lead) { return table::kSingle[lead] == table::kNone; }));
static_assert(std::is_sorted(table::kOneWay.begin(), table::kOneWay.end(),
                             [](const table::OneWay& a, const table::OneWay& b) { return a.character < b.character; }));

struct Tables {
    // What a byte decodes to when it does not start a double-byte code.
    std::array<char16_t, kByteValues> single;
    // What lead << 8 | trail decodes to: a character, kNoPair, or
    // kDuplicatePair for codes that do not encode back to themselves.
    std::array<char16_t, kCodeUnits> pair;
    std::array<std::uint16_t, kCodeUnits> encoded;
};

bool isHiddenControl(char16_t c)
{
    return (c < kFirstPrintable && c != kTab && c != kLineFeed) || c == kDelete;
}

void fillSingles(Tables& t)
{
    for (std::size_t b = 0; b < kByteValues; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char16_t c = table::kSingle[b];
        // A hidden control byte decodes to its placeholder, yet its control
        // character still encodes to it, as the placeholder does.
        t.single[b] = c == table::kNone || isHiddenControl(byte) ? placeholderFor(byte) : c;
        t.encoded[placeholderFor(byte)] = byte;
        if (c != table::kNone) {
            t.encoded[c] = byte;
        }
    }
}

void fillPairs(Tables& t)
{
    t.pair.fill(kNoPair);
    for (std::size_t row = 0; row < table::kLeads.size(); ++row) {
        for (std::size_t i = 0; i < table::kTrails; ++i) {
            const char16_t c = table::kPairs[row][i];
            const std::size_t lead = table::kLeads[row];
            const auto code = static_cast<std::uint16_t>(lead << 8 | (table::kFirstTrail + i));
            if (c == table::kDuplicate) {
                t.pair[code] = kDuplicatePair;
            } else if (c != table::kNone) {
                t.pair[code] = c;
                t.encoded[c] = code;
            }
        }
    }
}

std::unique_ptr<const Tables> buildTables()
{
    auto t = std::make_unique<Tables>();
    t->encoded.fill(kNoEncoding);
    fillSingles(*t);
    fillPairs(*t);
    return t;
}

const Tables& tables()
{
    static const std::unique_ptr<const Tables> instance = buildTables();
    return *instance;
}

// The character `code` (one byte, or lead << 8 | trail) reads back as, when
// it is a character rather than a placeholder.
std::optional<char16_t> readBack(const Tables& t, std::uint16_t code)
{
    const char16_t c = code < kFirstDoubleByte ? t.single[code] : t.pair[code];
    if (c == kNoPair || c == kDuplicatePair || isPlaceholder(c)) {
        return std::nullopt;
    }
    return c;
}

char16_t typedAs(const Tables& t, char16_t c)
{
    const bool refused = (c < kFirstPrintable && c != kTab) || c == kDelete ||
                         (c >= kFirstSurrogate && c <= kLastSurrogate) || isPlaceholder(c);
    if (refused) {
        return kRefused;
    }
    if (t.encoded[c] != kNoEncoding) {
        return c;
    }
    // iconv encodes a few characters one way only; they are typed as the
    // character their bytes read back as.
    const auto oneWay = std::lower_bound(table::kOneWay.begin(), table::kOneWay.end(), c,
                                         [](const table::OneWay& entry, char16_t value) { return entry.character < value; });
    if (oneWay == table::kOneWay.end() || oneWay->character != c) {
        return kRefused;
    }
    return readBack(t, oneWay->code).value_or(kRefused);
}

unsigned char byteAt(std::string_view bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// Printable ASCII, TAB and LF are themselves in both directions and start no
// double-byte code, so text made only of them needs no tables: start-up (an
// empty editor, a gutter of digits) never builds them, and plain text is
// copied rather than looked up.
constexpr bool isPlainAscii(unsigned c) { return (c >= 0x20 && c <= 0x7E) || c == kTab || c == kLineFeed; }

template <class Text>
bool allPlainAscii(const Text& text)
{
    for (const auto c : text) {
        if (!isPlainAscii(static_cast<std::make_unsigned_t<decltype(c)>>(c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void appendDecoded(std::string_view bytes, std::u16string& out)
{
    if (allPlainAscii(bytes)) {
        for (const char c : bytes) {
            out.push_back(static_cast<char16_t>(c));
        }
        return;
    }
    const Tables& t = tables();
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char16_t* to = out.data() + start;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = byteAt(bytes, i);
        if (i + 1 < n) {
            const unsigned char next = byteAt(bytes, i + 1);
            const char16_t c = t.pair[static_cast<std::size_t>(b) << 8 | next];
            if (c != kNoPair) {
                if (c == kDuplicatePair) {
                    *to++ = placeholderFor(b);
                    *to++ = placeholderFor(next);
                } else {
                    *to++ = c;
                }
                i += 2;
                continue;
            }
        }
        *to++ = t.single[b];
        ++i;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

std::u16string decode(std::string_view bytes)
{
    std::u16string text;
    appendDecoded(bytes, text);
    return text;
}

void appendEncoded(std::u16string_view text, std::string& out)
{
    if (allPlainAscii(text)) {
        for (const char16_t c : text) {
            out.push_back(static_cast<char>(c));
        }
        return;
    }
    const Tables& t = tables();
    out.reserve(out.size() + text.size() * kMaxEncodedChar);
    for (const char16_t c : text) {
        const std::uint16_t code = t.encoded[c];
        if (code == kNoEncoding) {
            continue;
        }
        if (code >= kFirstDoubleByte) {
            out.push_back(static_cast<char>(code >> 8));
        }
        out.push_back(static_cast<char>(code & 0xFF));
    }
}

std::string encode(std::u16string_view text)
{
    std::string bytes;
    appendEncoded(text, bytes);
    return bytes;
}

std::size_t encodedLength(std::u16string_view text)
{
    if (allPlainAscii(text)) {
        return text.size();
    }
    const Tables& t = tables();
    std::size_t length = 0;
    for (const char16_t c : text) {
        const std::uint16_t code = t.encoded[c];
        if (code != kNoEncoding) {
            length += code >= kFirstDoubleByte ? 2 : 1;
        }
    }
    return length;
}

TypedText normalizeTyped(std::u16string_view typed)
{
    const Tables& t = tables();
    TypedText result;
    result.text.reserve(typed.size());
    for (const char16_t c : typed) {
        const char16_t normal = typedAs(t, c);
        if (normal == kRefused) {
            result.refusedAny = true;
        } else {
            result.text.push_back(normal);
        }
    }
    return result;
}

}  // namespace tavlo::platform::cp932
