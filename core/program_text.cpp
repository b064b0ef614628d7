#include "program_text.h"

#include <algorithm>
#include <cstring>

#include "decimal.h"

namespace tavlo {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';

bool isAtoiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes a line feed count looks at side by side: two 16-byte vectors, which
// the compiler keeps in two registers, so consecutive blocks overlap in the
// processor. (One 16-byte lane array made one compiler fall back to scalar
// code; 64 bytes spilled the lanes to memory.)
constexpr std::size_t kBlock = 32;
// Blocks one count covers before its byte lanes are widened and added up. A
// lane gains at most one per block, so this must stay below 256; a small
// group keeps the recount within the group that holds the wanted line feed
// short.
constexpr std::size_t kGroupBlocks = 16;
static_assert(kGroupBlocks < 256, "a byte lane would overflow");

// Line feeds in `blocks` whole blocks from `chars`, blocks <= kGroupBlocks.
// Each byte position of a block keeps its own 8-bit count, so the inner loop
// is one compare and one add per byte in the narrowest lanes there are, and
// the lanes are widened only once, at the end.
std::uint32_t countLineFeeds(const char* chars, std::size_t blocks)
{
    std::array<std::uint8_t, kBlock> lanes{};
    for (std::size_t b = 0; b < blocks; ++b) {
        const char* block = chars + b * kBlock;
        for (std::size_t i = 0; i < kBlock; ++i) {
            lanes[i] = static_cast<std::uint8_t>(lanes[i] + (block[i] == kLineFeed ? 1 : 0));
        }
    }
    std::uint32_t feeds = 0;
    for (const std::uint8_t lane : lanes) {
        feeds += lane;
    }
    return feeds;
}

// Index where line `n` starts: just after its n-th LF, 0 for line 0, or
// kNotFound when the text has fewer than n LFs. The result may equal the
// text's length (the empty place after a final LF).
//
// This walks the text from its start, for a fetch from a bare text; a
// program text answers from its index instead. Groups of blocks whose line
// feeds all lie before the wanted one are only counted; within the group
// that holds it, whole blocks are counted the same way, and the last block
// is searched byte by byte.
int walkToLine(std::string_view text, LineNumber n)
{
    if (n < 0) {
        return kNotFound;
    }
    const char* chars = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    auto remaining = static_cast<std::uint32_t>(n);
    while (remaining > 0 && size - pos >= kBlock) {
        const std::size_t blocks = std::min(kGroupBlocks, (size - pos) / kBlock);
        const std::uint32_t feeds = countLineFeeds(chars + pos, blocks);
        if (feeds >= remaining) {
            break;
        }
        remaining -= feeds;
        pos += blocks * kBlock;
    }
    while (remaining > 0 && size - pos >= kBlock) {
        const std::uint32_t feeds = countLineFeeds(chars + pos, 1);
        if (feeds >= remaining) {
            break;
        }
        remaining -= feeds;
        pos += kBlock;
    }
    for (; remaining > 0; ++pos) {
        if (pos == size) {
            return kNotFound;
        }
        if (chars[pos] == kLineFeed) {
            --remaining;
        }
    }
    return static_cast<int>(pos);
}

}  // namespace

void ProgramText::assign(std::string_view source)
{
    std::string_view kept = source.substr(0, std::min<std::size_t>(source.size(), kEditorTextLimit));
    kept = kept.substr(0, std::min(kept.size(), kept.find('\0')));
    std::copy(kept.begin(), kept.end(), chars_.begin());
    length_ = static_cast<int>(kept.size());
    chars_[static_cast<std::size_t>(length_)] = '\0';
    lineStarts_[0] = 0;
    lineFeeds_ = indexLineFeeds(1, kept, 0) - 1;
}

bool ProgramText::replaceRange(int begin, int end, std::string_view replacement)
{
    const int replacementLength = static_cast<int>(replacement.size());
    const int newLength = length_ - (end - begin) + replacementLength;
    if (begin < 0 || end < begin || end > length_ || newLength > kProgramCapacity) {
        return false;
    }
    // The tail moves first (memmove copes with the overlap), then the
    // replacement fills the gap it leaves.
    char* base = chars_.data();
    std::memmove(base + begin + replacementLength, base + end, static_cast<std::size_t>(length_ - end));
    std::copy(replacement.begin(), replacement.end(), base + begin);
    length_ = newLength;
    chars_[static_cast<std::size_t>(length_)] = '\0';

    // The index changes the same way. The LFs replaced, at [begin, end),
    // started the lines in entries [first, last), whose starts lie in
    // (begin, end]; the replacement's own LFs take their place, and the
    // lines after the range keep their entries, shifted by the change in
    // length. Line 0 starts at 0 <= begin, so it always stays.
    const int starts = lineFeeds_ + 1;
    Index* index = lineStarts_.data();
    const auto first = static_cast<int>(std::upper_bound(index, index + starts, begin) - index);
    const auto last = static_cast<int>(std::upper_bound(index + first, index + starts, end) - index);
    const auto added = static_cast<int>(std::count(replacement.begin(), replacement.end(), kLineFeed));
    const int kept = starts - last;
    std::memmove(index + first + added, index + last, static_cast<std::size_t>(kept) * sizeof(Index));
    const int shift = replacementLength - (end - begin);
    for (Index* entry = index + first + added; entry != index + first + added + kept; ++entry) {
        *entry = static_cast<Index>(*entry + shift);
    }
    indexLineFeeds(first, replacement, begin);
    lineFeeds_ = first + added + kept - 1;
    return true;
}

int ProgramText::indexLineFeeds(int first, std::string_view chars, int offset)
{
    int entry = first;
    for (std::size_t lf = chars.find(kLineFeed); lf != std::string_view::npos; lf = chars.find(kLineFeed, lf + 1)) {
        lineStarts_[static_cast<std::size_t>(entry++)] = static_cast<Index>(offset + static_cast<int>(lf) + 1);
    }
    return entry;
}

int ProgramText::lineStart(LineNumber n) const
{
    if (n < 0 || n > lineFeeds_) {
        return kNotFound;
    }
    return lineStarts_[static_cast<std::size_t>(n)];
}

int ProgramText::lineEnd(LineNumber n) const
{
    return n < lineFeeds_ ? lineStarts_[static_cast<std::size_t>(n) + 1] - 1 : length_;
}

bool charsEqual(int a, int b, int flags)
{
    if (flags & FindIgnoreCase) {
        if (a >= 'a' && a <= 'z') {
            a -= 32;
        }
        if (b >= 'a' && b <= 'z') {
            b -= 32;
        }
    }
    return a == b;
}

int findText(std::string_view text, std::string_view pattern, int start, int flags)
{
    const int textLength = static_cast<int>(text.size());
    const int patternLength = static_cast<int>(pattern.size());
    if (textLength < 1 || patternLength < 1 || start < 0 || start >= textLength) {
        return kNotFound;
    }
    // A match that would run past the end of the text is a mismatch, so the
    // scan can stop once the pattern no longer fits.
    for (int i = start; i + patternLength <= textLength; ++i) {
        int k = 0;
        while (k < patternLength && charsEqual(text[static_cast<std::size_t>(i + k)], pattern[static_cast<std::size_t>(k)], flags)) {
            ++k;
        }
        if (k == patternLength) {
            return (flags & FindReturnEnd) ? i + patternLength - 1 : i;
        }
    }
    return kNotFound;
}

bool fetchLine(std::string_view text, LineBuffer& out, LineNumber n)
{
    const int start = walkToLine(text, n);
    if (start == kNotFound) {
        return false;
    }
    const std::size_t begin = static_cast<std::size_t>(start);
    std::size_t end = text.find(kLineFeed, begin);
    if (end == std::string_view::npos) {
        // The last line is readable only when something follows the final LF.
        if (begin == text.size()) {
            return false;
        }
        end = text.size();
    }
    const std::size_t length = std::min<std::size_t>(end - begin, kLineCapacity);
    std::copy_n(text.data() + begin, length, out.chars.begin());
    out.chars[length] = '\0';
    out.length = static_cast<int>(length);
    return true;
}

std::optional<std::string_view> lineView(const ProgramText& text, LineNumber n)
{
    const int begin = text.lineStart(n);
    // The last line is readable only when something follows the final LF.
    if (begin == kNotFound || begin == text.length()) {
        return std::nullopt;
    }
    const int length = std::min(text.lineEnd(n) - begin, kLineCapacity);
    return text.view().substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(length));
}

bool storeNumberInLine(ProgramText& text, LineNumber n, std::int32_t value)
{
    const int begin = text.lineStart(n);
    if (begin == kNotFound) {
        return false;
    }
    // The line's own characters end at its LF, or before a CR that stands
    // right before that LF; whatever break a neighbouring line has does not
    // matter, so bare-LF texts are stored into as safely as CR LF ones.
    int end = text.lineEnd(n);
    if (n < text.lineFeeds() && end > begin && text.view()[static_cast<std::size_t>(end - 1)] == kCarriageReturn) {
        --end;
    }
    return text.replaceRange(begin, end, Decimal(value).view());
}

std::int32_t parseNumber(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isAtoiSpace(s[i])) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Unsigned arithmetic gives the modulo-2^32 wrap without signed overflow.
    std::uint32_t value = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        value = value * 10u + static_cast<std::uint32_t>(s[i] - '0');
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace tavlo
