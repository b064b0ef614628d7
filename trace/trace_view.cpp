#include "trace_view.h"

#include <string>

#include "listing.h"
#include "program_text.h"

namespace tavlo::trace {

namespace {

// The input dialog's edit box holds at most eight characters.
constexpr std::size_t kInputBoxChars = 8;

}  // namespace

void TraceView::selectListingLine(LineNumber n) { std::fprintf(out_, "select %d\n", n); }

void TraceView::showCurrentLine(LineNumber n) { std::fprintf(out_, "current %d\n", n); }

void TraceView::rebuildListing(std::string_view text)
{
    std::fprintf(out_, "listing %d\n", listingItemCount(text));
    if (!showListing_) {
        return;
    }
    ListingItems items(text);
    while (items.next()) {
        const std::string_view item = items.item();
        std::fputs("  ", out_);
        std::fwrite(item.data(), 1, item.size(), out_);
        std::fputc('\n', out_);
    }
}

void TraceView::addOutput(std::string_view number)
{
    std::fprintf(out_, "output %.*s\n", static_cast<int>(number.size()), number.data());
}

std::int32_t TraceView::requestInput()
{
    // The dialog ignores OK on an empty box, so empty lines are passed over
    // until a line with something in it comes.
    std::string line;
    while (std::getline(in_, line)) {
        // A CR is part of the break only when an LF follows it.
        if (!line.empty() && line.back() == '\r' && !in_.eof()) {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const std::int32_t value = parseNumber(std::string_view(line).substr(0, kInputBoxChars));
        std::fprintf(out_, "input %d\n", value);
        return value;
    }
    throw InputExhausted();
}

void TraceView::showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult)
{
    std::fprintf(out_, "values %d %d %d %d\n", a, r, u, lastResult);
}

void TraceView::showNormalEnd()
{
    std::fputs("end\n", out_);
    ended_ = true;
}

}  // namespace tavlo::trace
