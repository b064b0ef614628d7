// Checks the routines that address the program text by line — fetchLine,
// storeNumberInLine, parseNumber, findText and the listing's items — against
// small models built from std::string operations and a plain split at LF.
//
// Input format (missing bytes read as zero):
//   byte 0        options; bit 0 set: the text is repeated until it holds
//                 9998 bytes, so that stores near the capacity are reached
//                 without inputs of that size
//   bytes 1..4    the line number n, int32 little-endian
//   bytes 5..8    the value to store, int32 little-endian
//   bytes 9..12   the start for findText, int32 little-endian
//   byte 13       the pattern's length P
//   next P bytes  the pattern
//   the rest      the text
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "listing.h"
#include "program_text.h"

namespace {

using tavlo::LineNumber;

constexpr unsigned kGrowText = 1u << 0;
// Texts with at most this many lines have every line fetched, not only n.
constexpr std::size_t kFetchEveryLineUpTo = 64;

void require(bool holds, const char* what) { tavlo::fuzz::require(holds, "fuzz_line_routines", what); }

class Reader {
public:
    explicit Reader(std::string_view input) : input_(input) {}

    unsigned char byte()
    {
        if (position_ >= input_.size()) {
            return 0;
        }
        return static_cast<unsigned char>(input_[position_++]);
    }

    std::int32_t int32()
    {
        std::uint32_t value = 0;
        for (unsigned shift = 0; shift < 32; shift += 8) {
            value |= static_cast<std::uint32_t>(byte()) << shift;
        }
        return static_cast<std::int32_t>(value);
    }

    std::string_view take(std::size_t count)
    {
        const std::string_view part = input_.substr(std::min(position_, input_.size()), count);
        position_ += part.size();
        return part;
    }

    std::string_view rest() { return take(std::string_view::npos); }

private:
    std::string_view input_;
    std::size_t position_ = 0;
};

// The model of a text's lines: the pieces between LFs, the last one after
// the last LF, empty or not.
std::vector<std::string_view> splitAtLineFeeds(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

// atoi with a modulo-2^32 wrap: the digits are read by from_chars when they
// fit 64 bits, and reduced digit by digit otherwise.
std::int32_t modelParseNumber(std::string_view s)
{
    s = s.substr(0, s.find('\0'));
    const std::size_t first = s.find_first_not_of(" \t\n\v\f\r");
    if (first == std::string_view::npos) {
        return 0;
    }
    s.remove_prefix(first);
    const bool negative = s.front() == '-';
    if (s.front() == '-' || s.front() == '+') {
        s.remove_prefix(1);
    }
    const std::string_view digits = s.substr(0, s.find_first_not_of("0123456789"));
    std::uint64_t value = 0;
    if (digits.size() <= 18) {
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    } else {
        for (const char c : digits) {
            value = (value * 10 + static_cast<std::uint64_t>(c - '0')) % (std::uint64_t{1} << 32);
        }
    }
    const auto low = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - low : low);
}

std::string foldedForFind(std::string_view s, int flags)
{
    std::string folded(s);
    if (flags & tavlo::FindIgnoreCase) {
        for (char& c : folded) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
    }
    return folded;
}

int modelFindText(std::string_view text, std::string_view pattern, int start, int flags)
{
    if (text.empty() || pattern.empty() || start < 0 || static_cast<std::size_t>(start) >= text.size()) {
        return tavlo::kNotFound;
    }
    const std::size_t found =
        foldedForFind(text, flags).find(foldedForFind(pattern, flags), static_cast<std::size_t>(start));
    if (found == std::string::npos) {
        return tavlo::kNotFound;
    }
    const std::size_t at = (flags & tavlo::FindReturnEnd) ? found + pattern.size() - 1 : found;
    return static_cast<int>(at);
}

void checkFetch(std::string_view text, const std::vector<std::string_view>& pieces, LineNumber n)
{
    tavlo::LineBuffer out;
    const bool ok = tavlo::fetchLine(text, out, n);
    // The empty rest after the last LF (and the empty text) is no line to fetch.
    const bool exists = n >= 0 && static_cast<std::size_t>(n) < pieces.size() &&
                        !(static_cast<std::size_t>(n) == pieces.size() - 1 && pieces.back().empty());
    require(ok == exists, "fetchLine disagrees on whether the line exists");
    if (!ok) {
        return;
    }
    const std::string_view expected =
        pieces[static_cast<std::size_t>(n)].substr(0, static_cast<std::size_t>(tavlo::kLineCapacity));
    require(out.view() == expected, "fetchLine copied other characters");
    require(out.chars[static_cast<std::size_t>(out.length)] == '\0', "fetchLine left the line unterminated");
    require(tavlo::parseNumber(out.view()) == modelParseNumber(expected), "parseNumber misread a fetched line");
}

// The program text's own index of line starts, kept through every store,
// must find line n, its neighbours and, in a short text, every line where a
// walk through the bare characters finds them.
void checkIndex(const tavlo::ProgramText& text, LineNumber n)
{
    const std::string_view chars = text.view();
    require(text.lineFeeds() == std::count(chars.begin(), chars.end(), '\n'), "the line index counts other LFs");
    const auto check = [&](LineNumber k) {
        tavlo::LineBuffer walked;
        const bool exists = tavlo::fetchLine(chars, walked, k);
        const std::optional<std::string_view> indexed = tavlo::lineView(text, k);
        require(indexed.has_value() == exists, "the line index disagrees with a walk on whether a line exists");
        require(!exists || *indexed == walked.view(), "the line index finds another line than a walk");
    };
    for (std::int64_t k = std::int64_t{n} - 1; k <= std::int64_t{n} + 1; ++k) {
        if (k >= std::numeric_limits<LineNumber>::min() && k <= std::numeric_limits<LineNumber>::max()) {
            check(static_cast<LineNumber>(k));
        }
    }
    if (static_cast<std::size_t>(text.lineFeeds()) < kFetchEveryLineUpTo) {
        for (LineNumber k = -1; k <= text.lineFeeds() + 1; ++k) {
            check(k);
        }
    }
}

// Stores into a copy of `text` as the model says storeNumberInLine should,
// and checks the routine against it.
void checkStore(tavlo::ProgramText& text, LineNumber n, std::int32_t value)
{
    const std::string before(text.view());
    const std::vector<std::string_view> pieces = splitAtLineFeeds(before);
    const bool exists = n >= 0 && static_cast<std::size_t>(n) < pieces.size();
    std::string expected = before;
    bool fits = false;
    if (exists) {
        std::string_view line = pieces[static_cast<std::size_t>(n)];
        // A CR right before the line's LF is part of the break and stays.
        if (static_cast<std::size_t>(n) + 1 < pieces.size() && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const auto begin = static_cast<std::size_t>(line.data() - before.data());
        const std::string after = before.substr(0, begin) + std::to_string(value) + before.substr(begin + line.size());
        fits = after.size() <= static_cast<std::size_t>(tavlo::kProgramCapacity);
        if (fits) {
            expected = after;
        }
    }
    const bool ok = tavlo::storeNumberInLine(text, n, value);
    require(ok == (exists && fits), "storeNumberInLine disagrees on whether the store can be made");
    require(text.view() == expected, "storeNumberInLine left another text than the model");
    require(text.view().data()[text.length()] == '\0', "storeNumberInLine left the text unterminated");
    if (ok) {
        // What str wrote, lod reads back.
        tavlo::LineBuffer line;
        require(tavlo::fetchLine(text.view(), line, n), "a stored line cannot be fetched");
        require(tavlo::parseNumber(line.view()) == value, "a stored number does not read back");
    }
}

// "%04d " for a line number, as the listing numbers its items. Formatted by
// hand, since the check formats one for each of up to ten thousand lines.
std::string_view listingNumber(std::size_t n, std::array<char, 24>& out)
{
    constexpr std::size_t kDigits = 4;
    std::array<char, 20> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    const auto count = static_cast<std::size_t>(end - digits.data());
    const std::size_t zeros = count < kDigits ? kDigits - count : 0;
    std::fill_n(out.begin(), zeros, '0');
    std::copy_n(digits.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(zeros));
    out[zeros + count] = ' ';
    return {out.data(), zeros + count + 1};
}

void checkListing(std::string_view text)
{
    const std::vector<std::string_view> pieces = splitAtLineFeeds(text);
    require(tavlo::listingItemCount(text) == static_cast<int>(pieces.size()), "the listing has another item count");
    tavlo::ListingItems items(text);
    std::array<char, 24> number{};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        require(items.next(), "the listing ended early");
        std::string_view line = pieces[i];
        if (i + 1 < pieces.size() && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view prefix = listingNumber(i, number);
        const std::string_view item = items.item();
        require(item.starts_with(prefix) &&
                    item.substr(prefix.size()) == line.substr(0, static_cast<std::size_t>(tavlo::kListingLineChars)),
                "a listing item differs from its line");
        require(items.lineNumber() == static_cast<LineNumber>(i), "a listing item has another number");
    }
    require(!items.next(), "the listing has an item too many");
}

void checkFind(std::string_view text, std::string_view pattern, int start)
{
    constexpr int kFlagCombinations[] = {0, tavlo::FindIgnoreCase, tavlo::FindReturnEnd,
                                         tavlo::FindIgnoreCase | tavlo::FindReturnEnd};
    for (const int flags : kFlagCombinations) {
        require(tavlo::findText(text, pattern, start, flags) == modelFindText(text, pattern, start, flags),
                "findText disagrees with std::string::find");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    const unsigned options = reader.byte();
    const LineNumber n = reader.int32();
    const std::int32_t value = reader.int32();
    const int start = reader.int32();
    const std::string_view pattern = reader.take(reader.byte());
    std::string text(reader.rest());
    if ((options & kGrowText) && !text.empty()) {
        const std::string unit = text;
        while (text.size() < static_cast<std::size_t>(tavlo::kEditorTextLimit)) {
            text += unit;
        }
        text.resize(static_cast<std::size_t>(tavlo::kEditorTextLimit));
    }

    const std::vector<std::string_view> pieces = splitAtLineFeeds(text);
    checkFetch(text, pieces, n);
    if (pieces.size() <= kFetchEveryLineUpTo) {
        for (LineNumber k = -1; k <= static_cast<LineNumber>(pieces.size()); ++k) {
            checkFetch(text, pieces, k);
        }
    }
    require(tavlo::parseNumber(text) == modelParseNumber(text), "parseNumber misread the text");
    require(tavlo::parseNumber(pattern) == modelParseNumber(pattern), "parseNumber misread the pattern");
    checkFind(text, pattern, start);

    // The run's copy: up to the first zero byte, at most the editor's limit.
    auto program = std::make_unique<tavlo::ProgramText>();
    program->assign(text);
    const std::string_view kept =
        std::string_view(text).substr(0, std::min(text.find('\0'), static_cast<std::size_t>(tavlo::kEditorTextLimit)));
    require(program->view() == kept, "assign kept another text");
    checkIndex(*program, n);
    checkStore(*program, n, value);
    checkIndex(*program, n);
    // The longest decimal form next, which is what pushes a text over its capacity.
    checkStore(*program, n, std::numeric_limits<std::int32_t>::min());
    checkIndex(*program, n);
    checkListing(program->view());
    return 0;
}
