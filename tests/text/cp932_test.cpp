// The codec against the one promise the editor needs, decoding and encoding
// give back every byte, and against glibc's iconv, which is the authority on
// what CP932 bytes mean and which the codec's table was written from.
#include "cp932.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#if defined(__GLIBC__)
#include <iconv.h>
#endif

namespace tavlo::platform {
namespace {

constexpr int kByteValues = 256;
constexpr int kCodeUnits = 0x10000;
constexpr int kRandomStrings = 200000;
constexpr int kLongestRandomString = 24;
constexpr unsigned kRandomSeed = 932;
// Double-byte codes glibc decodes but encodes as another code.
constexpr int kDuplicateCodes = 398;
// Characters glibc encodes as a code that reads back as another character.
constexpr int kOneWayCharacters = 9;

std::string utf16le(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

std::u16string fromUtf16le(std::string_view bytes)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
}

std::string pairOf(int lead, int trail)
{
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

std::u16string placeholders(std::string_view bytes)
{
    std::u16string text;
    for (const char b : bytes) {
        text.push_back(cp932::placeholderFor(static_cast<unsigned char>(b)));
    }
    return text;
}

bool isHiddenControl(int c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F; }

// glibc's converter in both directions. Other systems' converters read CP932
// differently (and some have none), so only glibc's is a reference; without
// it, available() is false.
class GlibcCp932 {
public:
    GlibcCp932() = default;
    GlibcCp932(const GlibcCp932&) = delete;
    GlibcCp932& operator=(const GlibcCp932&) = delete;

    bool available() const { return decoder_.valid() && encoder_.valid(); }

    std::optional<std::u16string> decode(std::string_view bytes) const
    {
        const auto out = decoder_.convert(bytes);
        return out ? std::optional(fromUtf16le(*out)) : std::nullopt;
    }

    std::optional<std::string> encode(std::u16string_view text) const { return encoder_.convert(utf16le(text)); }

private:
#if defined(__GLIBC__)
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

        // The whole of `input` converted, or nothing when iconv refuses it.
        std::optional<std::string> convert(std::string_view input) const
        {
            std::string copy(input);
            std::string out(input.size() * 4 + 4, '\0');
            char* in = copy.data();
            char* to = out.data();
            std::size_t inLeft = copy.size();
            std::size_t outLeft = out.size();
            ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
            if (::iconv(handle_, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
                return std::nullopt;
            }
            out.resize(out.size() - outLeft);
            return out;
        }

    private:
        iconv_t handle_;
    };
#else
    struct Converter {
        Converter(const char*, const char*) {}
        bool valid() const { return false; }
        std::optional<std::string> convert(std::string_view) const { return std::nullopt; }
    };
#endif
    Converter decoder_{"UTF-16LE", "CP932"};
    Converter encoder_{"CP932", "UTF-16LE"};
};

class Cp932AgainstGlibc : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!glibc.available()) {
            GTEST_SKIP() << "no glibc CP932 converter to compare with";
        }
    }

    GlibcCp932 glibc;
};

TEST(Cp932, EveryByteAndBytePairEncodesBackAndHidesControls)
{
    for (int b = 0; b < kByteValues; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::u16string text = cp932::decode(byte);
        ASSERT_EQ(text.size(), 1u) << b;
        EXPECT_EQ(cp932::encode(text), byte) << b;
        EXPECT_EQ(cp932::isPlaceholder(text[0]), text == placeholders(byte)) << b;
        if (isHiddenControl(b)) {
            EXPECT_EQ(text, placeholders(byte)) << b;
        }
    }
    for (int lead = 0; lead < kByteValues; ++lead) {
        for (int trail = 0; trail < kByteValues; ++trail) {
            const std::string bytes = pairOf(lead, trail);
            const std::u16string text = cp932::decode(bytes);
            ASSERT_EQ(cp932::encode(text), bytes) << lead << ' ' << trail;
            ASSERT_EQ(cp932::encodedLength(text), 2u);
        }
    }
}

TEST_F(Cp932AgainstGlibc, EveryByteDecodesAsGlibcSaysOrToItsPlaceholder)
{
    for (int b = 0; b < kByteValues; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const auto reference = glibc.decode(byte);
        if (reference && !isHiddenControl(b)) {
            EXPECT_EQ(cp932::decode(byte), *reference) << b;
        } else {
            EXPECT_EQ(cp932::decode(byte), placeholders(byte)) << b;
        }
    }
}

// Every pair of bytes is one glibc character that encodes back to itself,
// two placeholders for a code glibc would encode differently, or the two
// bytes read one at a time.
TEST_F(Cp932AgainstGlibc, EveryBytePairDecodesAsGlibcSays)
{
    int duplicates = 0;
    for (int lead = 0; lead < kByteValues; ++lead) {
        const std::u16string leadAlone = cp932::decode(std::string(1, static_cast<char>(lead)));
        for (int trail = 0; trail < kByteValues; ++trail) {
            const std::string bytes = pairOf(lead, trail);
            const std::u16string text = cp932::decode(bytes);
            const auto reference = glibc.decode(bytes);
            if (reference && reference->size() == 1) {
                ASSERT_FALSE(cp932::isPlaceholder((*reference)[0]));
                if (glibc.encode(*reference) == bytes) {
                    ASSERT_EQ(text, *reference);
                } else {
                    ASSERT_EQ(text, placeholders(bytes));
                    ++duplicates;
                }
            } else {
                ASSERT_EQ(text.substr(0, 1), leadAlone) << lead << ' ' << trail;
            }
        }
    }
    EXPECT_EQ(duplicates, kDuplicateCodes);
}

// Whatever glibc encodes, typing it inserts a character that saves as those
// bytes; the rest is refused. Decoded text encodes as glibc encodes it, and a
// character glibc encodes one way only is no decoded text, so has no bytes
// of its own.
TEST_F(Cp932AgainstGlibc, EveryCharacterEncodesAsGlibcDoes)
{
    int oneWay = 0;
    for (int unit = 0; unit < kCodeUnits; ++unit) {
        const std::u16string c(1, static_cast<char16_t>(unit));
        const std::string own = cp932::encode(c);
        const cp932::TypedText typed = cp932::normalizeTyped(c);
        const auto reference = glibc.encode(c);
        ASSERT_EQ(cp932::encodedLength(c), own.size()) << unit;
        if (cp932::isPlaceholder(c[0])) {
            ASSERT_TRUE(typed.refusedAny) << unit;
            ASSERT_EQ(own, std::string(1, static_cast<char>(unit - cp932::kPlaceholderFirst))) << unit;
        } else if (isHiddenControl(unit) || unit == '\n') {
            ASSERT_TRUE(typed.refusedAny) << unit;
            ASSERT_EQ(std::optional(own), reference) << unit;
        } else if (!reference) {
            ASSERT_TRUE(typed.refusedAny) << unit;
            ASSERT_EQ(own, "") << unit;
        } else {
            ASSERT_FALSE(typed.refusedAny) << unit;
            ASSERT_EQ(typed.text.size(), 1u) << unit;
            ASSERT_EQ(cp932::encode(typed.text), *reference) << unit;
            if (typed.text == c) {
                ASSERT_EQ(own, *reference) << unit;
            } else {
                ASSERT_EQ(own, "") << unit;
                ++oneWay;
            }
        }
    }
    EXPECT_EQ(oneWay, kOneWayCharacters);
}

TEST(Cp932, RandomByteStringsRoundTrip)
{
    std::mt19937 random(kRandomSeed);
    std::uniform_int_distribution<int> byte(1, kByteValues - 1);
    std::uniform_int_distribution<int> length(1, kLongestRandomString);
    std::string bytes;
    for (int i = 0; i < kRandomStrings; ++i) {
        bytes.resize(static_cast<std::size_t>(length(random)));
        for (char& b : bytes) {
            b = static_cast<char>(byte(random));
        }
        const std::u16string text = cp932::decode(bytes);
        ASSERT_EQ(cp932::encode(text), bytes);
        ASSERT_EQ(cp932::encodedLength(text), bytes.size());
    }
}

TEST(Cp932, JapaneseTextEncodesAndDecodesBack)
{
    constexpr std::u16string_view kTexts[] = {
        u"ＭＳ Ｐゴシック", u"プログラム実行", u"正常終了しました。", u"①ⅰ㈱", u"ｱｲｳｴｵ ﾊﾟﾋﾟ",
        u"表示\t能力\\~", u"\uE000\uE757",  // the user-defined area round-trips
    };
    for (const std::u16string_view text : kTexts) {
        const std::string bytes = cp932::encode(text);
        EXPECT_EQ(cp932::encodedLength(text), bytes.size());
        EXPECT_EQ(cp932::decode(bytes), text);
        EXPECT_EQ(cp932::normalizeTyped(text).text, text);
    }
    EXPECT_EQ(cp932::encode(u"ＭＳ Ｐゴシック"),
              "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
    // One character with a code in NEC's selection of IBM's extensions and
    // one in IBM's own: the codec, like glibc, saves it as the IBM code and
    // shows the other's bytes as placeholders, so a save keeps them apart.
    EXPECT_EQ(cp932::encode(u"\u7E8A"), "\xFA\x5C");
    EXPECT_EQ(cp932::decode("\xED\x40"), placeholders("\xED\x40"));
}

TEST(Cp932, TypedTextKeepsWhatReadsBackAndRefusesTheRest)
{
    struct Case {
        std::u16string_view typed;
        std::u16string_view inserted;
        bool refused;
    };
    constexpr Case kCases[] = {
        {u"\u3042", u"\u3042", false},
        {u"a\tb", u"a\tb", false},
        // One-way mappings: the character the bytes read back as.
        {u"\u00A5", u"\\", false},
        {u"\u203E", u"~", false},
        {u"\u2014", u"\u2015", false},
        {u"\u00A2\u00A3\u00AC\u2212\u301C", u"\uFFE0\uFFE1\uFFE2\uFF0D\uFF5E", false},
        // Nothing outside CP932: emoji, typed placeholders, controls, lone
        // surrogates, a non-breaking space.
        {u"x\U0001F600y", u"xy", true},
        {u"\uF741", u"", true},
        {u"\uF70D", u"", true},
        {u"\r\n\x01\x7F", u"", true},
        {u"\xD800", u"", true},
        {u"\u00A0", u"", true},
    };
    for (const Case& c : kCases) {
        const cp932::TypedText result = cp932::normalizeTyped(c.typed);
        EXPECT_EQ(result.text, c.inserted) << utf16le(c.typed);
        EXPECT_EQ(result.refusedAny, c.refused) << utf16le(c.typed);
        EXPECT_EQ(cp932::decode(cp932::encode(result.text)), result.text);
    }
}

}  // namespace
}  // namespace tavlo::platform
