// The codec against glibc's iconv, which is the authority on what CP932
// bytes mean, and against the one promise the editor needs: decoding and
// encoding give back every byte.
#include "cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <QChar>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace tavlo::platform {
namespace {

constexpr int kByteValues = 256;
// Random lengths and a fixed seed: the strings reach past the two bytes of the pair test, and a
// failing string turns up again on the next run.
constexpr int kRandomStrings = 200000;
constexpr int kLongestRandomString = 24;
constexpr unsigned kRandomSeed = 932;
// Double-byte codes iconv decodes but encodes as another code.
constexpr int kDuplicateCodes = 398;

// The whole of `input` converted by iconv, or nothing when it refuses.
std::optional<std::string> iconvConvert(const char* to, const char* from, std::string input)
{
    iconv_t handle = ::iconv_open(to, from);
    // A conversion iconv does not know gives nothing as well, just like refused input. The tests
    // below would then expect placeholders everywhere, and the duplicate count would stay 0 and
    // fail.
    if (handle == reinterpret_cast<iconv_t>(std::intptr_t{-1})) {
        return std::nullopt;
    }
    // Room for the largest growth, so iconv cannot stop for lack of space: one CP932 byte becomes
    // at most two UTF-16LE bytes here, and UTF-16LE does not grow on its way back. The extra 4
    // keep the buffer from being empty when the input is.
    std::string out(input.size() * 4 + 4, '\0');
    char* in = input.data();
    char* o = out.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = out.size();
    const std::size_t result = ::iconv(handle, &in, &inLeft, &o, &outLeft);
    ::iconv_close(handle);
    // An invalid or cut-off sequence makes iconv return -1, so a lone lead byte such as 0x82 ends
    // here. Part of a conversion is never handed out.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    // iconv lowers outLeft by what it wrote, so the difference is the length of the result.
    out.resize(out.size() - outLeft);
    return out;
}

// Low byte first and no byte order mark: U+3042 becomes 42 30.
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
    // Goes by whole pairs; an odd last byte would be dropped. The casts matter where char is
    // signed: a byte from 0x80 up would otherwise extend its sign over the other half.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
}

std::optional<std::u16string> iconvDecode(const std::string& bytes)
{
    const auto out = iconvConvert("UTF-16LE", "CP932", bytes);
    return out ? std::optional(fromUtf16le(*out)) : std::nullopt;
}

std::optional<std::string> iconvEncode(std::u16string_view text)
{
    return iconvConvert("CP932", "UTF-16LE", utf16le(text));
}

std::string pairOf(int lead, int trail)
{
    // The braces make a string of exactly these two characters, zero bytes included; parentheses
    // would pick the constructor taking a count and a character.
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

// Characters a text layout hides, draws as a break, or that a document
// treats as structure. LF is the byte model's to split at.
bool treatedSpeciallyByLayout(char16_t c)
{
    // Both are in Other_Control, so they have to be let through before the switch.
    if (c == u'\t' || c == u'\n') {
        return false;
    }
    // Private-use characters are not among these categories, so placeholders and the user-defined
    // area pass.
    switch (QChar(c).category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return c == QChar::ObjectReplacementCharacter || c == 0xFDD0 || c == 0xFDD1;
    }
}

TEST(Cp932, EveryByteDecodesAsIconvSaysOrToItsPlaceholder)
{
    // Checked apart from iconv and from the condition in the loop. Byte 0 is left to the loop, as
    // a view made from a literal would end at it.
    constexpr std::u16string_view kAlwaysHidden = u"\x01\x08\x0B\x0C\x0D\x0E\x1F\x7F";
    for (int b = 0; b < kByteValues; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::u16string text = cp932::decode(byte);
        ASSERT_EQ(text.size(), 1u) << b;
        EXPECT_EQ(cp932::encode(text), byte) << b;
        const auto reference = iconvDecode(byte);
        // iconv decodes control bytes as themselves, but the codec must not let them through. So
        // 0x0D and 0x1F need placeholders although iconv accepts them, while 0x09, 0x0A and 0x20
        // stay as they are.
        const bool hidden = (b < 0x20 && b != '\t' && b != '\n') || b == 0x7F;
        if (reference && !hidden) {
            EXPECT_EQ(text, *reference) << b;
        } else {
            EXPECT_EQ(text, placeholders(byte)) << b;
        }
        EXPECT_FALSE(treatedSpeciallyByLayout(text[0])) << b;
    }
    for (const char16_t c : kAlwaysHidden) {
        EXPECT_TRUE(cp932::isPlaceholder(cp932::decode(std::string(1, static_cast<char>(c)))[0])) << int{c};
    }
}

// Every pair of bytes is one iconv character that encodes back to itself,
// two placeholders for a code iconv would encode differently, or the two
// bytes read one at a time; and whichever it is, it encodes back.
TEST(Cp932, EveryBytePairDecodesAsIconvSaysAndEncodesBack)
{
    int duplicates = 0;
    for (int lead = 0; lead < kByteValues; ++lead) {
        const std::u16string leadAlone = cp932::decode(std::string(1, static_cast<char>(lead)));
        for (int trail = 0; trail < kByteValues; ++trail) {
            const std::string bytes = pairOf(lead, trail);
            const std::u16string text = cp932::decode(bytes);
            // Checked for each pair before asking iconv, so the round trip holds for bytes iconv
            // refuses too.
            ASSERT_EQ(cp932::encode(text), bytes) << lead << ' ' << trail;
            ASSERT_EQ(cp932::encodedLength(text), 2u);
            for (const char16_t c : text) {
                ASSERT_FALSE(treatedSpeciallyByLayout(c)) << lead << ' ' << trail;
            }
            const auto reference = iconvDecode(bytes);
            // One character means the bytes form a double-byte code. 0x41 0x42 gives two
            // characters and goes to the other branch, as does a pair iconv refuses.
            if (reference && reference->size() == 1) {
                // A real character that was also a placeholder would leave the encoder two
                // meanings for it.
                ASSERT_FALSE(cp932::isPlaceholder((*reference)[0]));
                // For example 0x87 0x90 decodes to U+2252, which encodes as 0x81 0xE0. Decoding it
                // to the character would change the file's bytes, so the codec must keep two
                // placeholders.
                if (iconvEncode(*reference) == bytes) {
                    ASSERT_EQ(text, *reference);
                } else {
                    ASSERT_EQ(text, placeholders(bytes));
                    ++duplicates;
                }
            } else {
                // Only the first character is compared, with the lead byte decoded alone; the
                // round trip above accounts for the trail byte.
                ASSERT_EQ(text.substr(0, 1), leadAlone) << lead << ' ' << trail;
            }
        }
    }
    // Shows that the duplicate branch was really taken, and for exactly the expected codes.
    EXPECT_EQ(duplicates, kDuplicateCodes);
}

TEST(Cp932, RandomByteStringsRoundTrip)
{
    std::mt19937 random(kRandomSeed);
    // Zero bytes are left out here; the pair test covers them.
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

TEST(Cp932, JapaneseTextEncodesAsIconvDoesAndDecodesBack)
{
    // The second bytes of 表 and 能 are 0x5C, the same as a backslash, so they must not be read as
    // one. U+E000 and U+E757 are the two ends of the user-defined area.
    constexpr std::u16string_view kTexts[] = {
        u"ＭＳ Ｐゴシック", u"プログラム実行", u"正常終了しました。", u"①ⅰ㈱", u"ｱｲｳｴｵ ﾊﾟﾋﾟ",
        u"表示\t能力\\~", u"\uE000\uE757",  // the user-defined area round-trips
    };
    for (const std::u16string_view text : kTexts) {
        const std::string bytes = cp932::encode(text);
        // Compared as an optional, so a text iconv refuses fails the test.
        EXPECT_EQ(std::optional(bytes), iconvEncode(text));
        EXPECT_EQ(cp932::decode(bytes), text);
        EXPECT_EQ(cp932::normalizeTyped(text).text, text);
    }
    // Fixed bytes, so this holds without asking iconv. The space stays the single byte 0x20
    // between double-byte codes.
    EXPECT_EQ(cp932::encode(u"ＭＳ Ｐゴシック"),
              "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
}

TEST(Cp932, TypedTextKeepsWhatReadsBackAndRefusesTheRest)
{
    // A replaced character does not count as refused: only a dropped one sets the flag, and the
    // rest of the text is still inserted, as in x, emoji, y giving xy.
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
        {u"\u00A2\u00AC\u2212\u301C", u"\uFFE0\uFFE2\uFF0D\uFF5E", false},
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
        // What is inserted must already be in its final form, or the text would change once it is
        // encoded and read back.
        EXPECT_EQ(cp932::decode(cp932::encode(result.text)), result.text);
    }
}

}  // namespace
}  // namespace tavlo::platform
