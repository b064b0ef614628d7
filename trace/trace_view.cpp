/*
 * Prints the calls a running machine makes to its view as lines of text, and reads from a stream
 * the numbers that get asks for. The pieces of a line go through put and putNumber into one
 * buffer, which flush hands to the stream when the next piece would not fit and before input is
 * read. A failed write therefore surfaces as OutputFailed in a later call than the one that made
 * the text. Nothing flushes on destruction, so the owner must call flush after the last step.
 */
#include "trace_view.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "input_line.h"
#include "listing.h"
#include "program_text.h"

namespace tavlo::trace {


void TraceView::flush()
{
    if (used_ == 0) {
        return;
    }
    const std::size_t size = used_;
    // Emptied before the write, so that a flush after a failed one does not send the same bytes
    // twice.
    used_ = 0;
    if (std::fwrite(buffer_.data(), 1, size, out_) != size || std::ferror(out_)) {
        // errno may be 0 even though the stream reports an error; EIO then stands in, so the
        // exception never carries "no error".
        throw OutputFailed(errno != 0 ? errno : EIO);
    }
}

void TraceView::reserve(std::size_t size)
{
    if (used_ + size > buffer_.size()) {
        flush();
    }
}

// Parts longer than the buffer (a listing item never is) go straight out.
void TraceView::put(std::string_view text)
{
    reserve(text.size());
    // For such a part reserve has flushed the buffer, so the text before it is already out and the
    // order holds.
    if (text.size() > buffer_.size()) {
        if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
            throw OutputFailed(errno != 0 ? errno : EIO);
        }
        return;
    }
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
}

// As "%d" prints it.
void TraceView::putNumber(std::int32_t n)
{
    // Sign and ten digits. With that much room reserved to_chars cannot fail, so its error is not
    // looked at.
    constexpr std::size_t kLongest = 11;  // -2147483648
    reserve(kLongest);
    const std::to_chars_result end = std::to_chars(buffer_.data() + used_, buffer_.data() + used_ + kLongest, n);
    used_ = static_cast<std::size_t>(end.ptr - buffer_.data());
}

void TraceView::selectListingLine(LineNumber n)
{
    put("select ");
    putNumber(n);
    put("\n");
}

void TraceView::showCurrentLine(LineNumber n)
{
    put("current ");
    putNumber(n);
    put("\n");
}

void TraceView::rebuildListing(std::string_view text)
{
    put("listing ");
    // The count is printed even when the items themselves are not to be shown.
    putNumber(listingItemCount(text));
    put("\n");
    if (!showListing_) {
        return;
    }
    ListingItems items(text);
    while (items.next()) {
        put("  ");
        put(items.item());
        put("\n");
    }
}

void TraceView::addOutput(std::string_view number)
{
    put("output ");
    put(number);
    put("\n");
}

std::int32_t TraceView::requestInput()
{
    // What the run printed so far is out before it waits for input.
    flush();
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
        if (!kept.empty()) {
            break;
        }
    }
    // The trace shows the number the machine receives, not the text that was typed.
    const std::int32_t value = parseNumber(kept);
    put("input ");
    putNumber(value);
    put("\n");
    return value;
}

void TraceView::showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult)
{
    put("values ");
    putNumber(a);
    put(" ");
    putNumber(r);
    put(" ");
    putNumber(u);
    put(" ");
    putNumber(lastResult);
    put("\n");
}

void TraceView::showNormalEnd() { put("end\n"); }

void TraceView::showFailure() { put("failed\n"); }

}  // namespace tavlo::trace
