#include "cp932.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavlo::platform::cp932 {

namespace {

constexpr std::size_t kByteValues = 256;
constexpr std::size_t kCodeUnits = 0x10000;
constexpr std::size_t kMaxEncodedChar = 2;

// Pair entries that are not a character. Zero can be neither half of a
// double-byte code's result, and U+FFFF is no CP932 character.
constexpr char16_t kNoPair = 0;
constexpr char16_t kDuplicatePair = 0xFFFF;
// Encoded entries hold one byte (below 0x100) or a lead and a trail byte;
// FF FF is no CP932 code.
constexpr std::uint16_t kNoEncoding = 0xFFFF;
constexpr std::uint16_t kFirstDoubleByte = 0x100;
// Typed entries for refused characters; U+0000 is refused anyway.
constexpr char16_t kRefused = 0;

constexpr char16_t kTab = u'\t';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kDelete = 0x7F;
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kFirstSurrogate = 0xD800;
constexpr char16_t kLastSurrogate = 0xDFFF;

struct Tables {
    // What a byte decodes to when it does not start a double-byte code.
    std::array<char16_t, kByteValues> single;
    // What lead << 8 | trail decodes to: a character, kNoPair, or
    // kDuplicatePair for codes that do not encode back to themselves.
    std::array<char16_t, kCodeUnits> pair;
    std::array<std::uint16_t, kCodeUnits> encoded;
    std::array<char16_t, kCodeUnits> typed;
};

// One direction of glibc's converter, used one character at a time.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid()) {
            ::iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(std::intptr_t{-1}); }

    // The output bytes when all of `input` converts into at most `out`'s
    // size; nothing when iconv refuses it or stops short.
    template <std::size_t N>
    std::optional<std::size_t> convert(std::array<char, N> input, std::size_t length, std::array<char, N>& out)
    {
        ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* in = input.data();
        char* to = out.data();
        std::size_t inLeft = length;
        std::size_t outLeft = N;
        if (::iconv(handle_, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
            return std::nullopt;
        }
        // A stateless code page needs no shift back, but asking costs
        // nothing and catches a sequence left incomplete.
        if (::iconv(handle_, nullptr, nullptr, &to, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        return N - outLeft;
    }

private:
    iconv_t handle_;
};

using Buffer = std::array<char, 4>;

char16_t unitOf(const Buffer& utf16le)
{
    return static_cast<char16_t>(static_cast<unsigned char>(utf16le[0]) |
                                 static_cast<unsigned char>(utf16le[1]) << 8);
}

Buffer bufferOf(char16_t unit)
{
    return {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8), 0, 0};
}

bool isHiddenControl(char16_t c)
{
    return (c < kFirstPrintable && c != kTab && c != kLineFeed) || c == kDelete;
}

// The single UTF-16 code unit `length` bytes decode to, if that is what
// they decode to.
std::optional<char16_t> decodeOne(Converter& decoder, Buffer bytes, std::size_t length)
{
    Buffer out{};
    const auto produced = decoder.convert(bytes, length, out);
    if (!produced || *produced != sizeof(char16_t)) {
        return std::nullopt;
    }
    return unitOf(out);
}

void fillSingles(Tables& t, Converter& decoder)
{
    for (std::size_t b = 0; b < kByteValues; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (isHiddenControl(byte)) {
            continue;
        }
        if (const auto c = decodeOne(decoder, {static_cast<char>(byte)}, 1)) {
            t.single[b] = *c;
            t.encoded[*c] = byte;
        }
    }
}

// Only bytes that do not decode alone can start a double-byte code.
void fillPairs(Tables& t, Converter& decoder, Converter& encoder)
{
    for (std::size_t lead = 0; lead < kByteValues; ++lead) {
        if (!isPlaceholder(t.single[lead]) || isHiddenControl(static_cast<char16_t>(lead))) {
            continue;
        }
        for (std::size_t trail = 0; trail < kByteValues; ++trail) {
            const Buffer bytes{static_cast<char>(lead), static_cast<char>(trail), 0, 0};
            const auto c = decodeOne(decoder, bytes, 2);
            if (!c) {
                continue;
            }
            Buffer back{};
            const auto produced = encoder.convert(bufferOf(*c), sizeof(char16_t), back);
            const bool roundTrips = produced && *produced == kMaxEncodedChar && back[0] == bytes[0] && back[1] == bytes[1];
            const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
            t.pair[code] = roundTrips ? *c : kDuplicatePair;
            if (roundTrips) {
                t.encoded[*c] = code;
            }
        }
    }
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

void fillTyped(Tables& t, Converter& encoder)
{
    for (std::size_t unit = 0; unit < kCodeUnits; ++unit) {
        const auto c = static_cast<char16_t>(unit);
        const bool refused = (c < kFirstPrintable && c != kTab) || c == kDelete ||
                             (c >= kFirstSurrogate && c <= kLastSurrogate) || isPlaceholder(c);
        if (refused) {
            continue;
        }
        if (t.encoded[c] != kNoEncoding) {
            t.typed[c] = c;
            continue;
        }
        // iconv encodes a few characters one way only; they are typed as the
        // character their bytes read back as.
        Buffer out{};
        const auto produced = encoder.convert(bufferOf(c), sizeof(char16_t), out);
        if (!produced || *produced == 0 || *produced > kMaxEncodedChar) {
            continue;
        }
        const auto first = static_cast<unsigned char>(out[0]);
        const auto code = *produced == 1 ? std::uint16_t{first}
                                         : static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(out[1]));
        if (const auto back = readBack(t, code)) {
            t.typed[c] = *back;
        }
    }
}

std::unique_ptr<const Tables> buildTables()
{
    auto t = std::make_unique<Tables>();
    t->pair.fill(kNoPair);
    t->encoded.fill(kNoEncoding);
    t->typed.fill(kRefused);
    // Control characters and placeholders always encode to their byte, so
    // that decoding round-trips even where iconv has no table.
    for (std::size_t b = 0; b < kByteValues; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        t->single[b] = placeholderFor(byte);
        t->encoded[placeholderFor(byte)] = byte;
        if (isHiddenControl(byte) || byte == kLineFeed || byte == kTab) {
            t->encoded[byte] = byte;
        }
    }
    Converter decoder("UTF-16LE", "CP932");
    Converter encoder("CP932", "UTF-16LE");
    if (decoder.valid() && encoder.valid()) {
        fillSingles(*t, decoder);
        fillPairs(*t, decoder, encoder);
        fillTyped(*t, encoder);
    }
    return t;
}

const Tables& tables()
{
    static const std::unique_ptr<const Tables> instance = buildTables();
    return *instance;
}

unsigned char byteAt(std::string_view bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// Printable ASCII, TAB and LF are themselves in both directions and start no
// double-byte code, so text made only of them needs no tables. Building the
// tables costs milliseconds, which start-up (an empty editor, a gutter of
// digits) should not pay.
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
        const char16_t normal = t.typed[c];
        if (normal == kRefused) {
            result.refusedAny = true;
        } else {
            result.text.push_back(normal);
        }
    }
    return result;
}

}  // namespace tavlo::platform::cp932
