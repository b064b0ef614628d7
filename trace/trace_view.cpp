/*
 * Writes the calls of a running step as text lines, a keyword followed by any values, and reads
 * input numbers from the other stream. Each write result passes through check, so a failure leaves
 * the step as an exception. Lines may stay buffered, so the caller must flush at the end.
 */
#include "trace_view.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "input_line.h"
#include "listing.h"
#include "program_text.h"

namespace tavlo::trace {


void TraceView::check(int result) const
{
    // The stream's error flag stays set, so an earlier failed write is caught here even when this
    // call succeeded.
    if (result < 0 || std::ferror(out_)) {
        throw OutputFailed(errno != 0 ? errno : EIO);
    }
}

void TraceView::selectListingLine(LineNumber n) { check(std::fprintf(out_, "select %d\n", n)); }

void TraceView::showCurrentLine(LineNumber n) { check(std::fprintf(out_, "current %d\n", n)); }

void TraceView::rebuildListing(std::string_view text)
{
    // The count is printed even when the items themselves are not shown.
    check(std::fprintf(out_, "listing %d\n", listingItemCount(text)));
    if (!showListing_) {
        return;
    }
    ListingItems items(text);
    while (items.next()) {
        const std::string_view item = items.item();
        check(std::fputs("  ", out_));
        // fwrite returns a count, never a negative number, so a short write is turned into -1 for
        // check.
        check(std::fwrite(item.data(), 1, item.size(), out_) == item.size() ? 0 : -1);
        check(std::fputc('\n', out_));
    }
}

void TraceView::addOutput(std::string_view number)
{
    check(std::fprintf(out_, "output %.*s\n", static_cast<int>(number.size()), number.data()));
}

std::int32_t TraceView::requestInput()
{
    // The dialog ignores OK on an empty box, so empty lines are passed over
    // until a line with something in it comes.
    std::string kept;
    int error = 0;
    for (;;) {
        const LineRead read = readInputLine(in_, static_cast<std::size_t>(kInputCharacters), kept, error);
        if (read == LineRead::End) {
            throw InputExhausted("standard input is exhausted");
        }
        if (read == LineRead::Failed) {
            throw InputExhausted(std::string("standard input cannot be read: ") + std::strerror(error));
        }
        // Input "\n\n7\n" passes two empty lines and stops at "7"; a lone space also stops the
        // loop.
        if (!kept.empty()) {
            break;
        }
    }
    const std::int32_t value = parseNumber(kept);
    // Shows the parsed value, not the typed text.
    check(std::fprintf(out_, "input %d\n", value));
    return value;
}

void TraceView::showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult)
{
    check(std::fprintf(out_, "values %d %d %d %d\n", a, r, u, lastResult));
}

void TraceView::showNormalEnd()
{
    check(std::fputs("end\n", out_));
}

void TraceView::showFailure() { check(std::fputs("failed\n", out_)); }

}  // namespace tavlo::trace
