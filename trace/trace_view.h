// A RunView that prints each call as one line and answers `get` from a stream.
//
// The lines are gathered in a buffer of the view's own and written out when
// it fills, before `get` reads (so that what a run printed shows before it
// waits) and by flush(): formatting a line costs a few copies, with no
// stdio call per step.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "run_view.h"

namespace tavlo::trace {

// Thrown by requestInput when the input stream holds no further number, or
// cannot be read; the step that asked cannot complete, so the run stops there.
class InputExhausted : public std::runtime_error {
public:
    explicit InputExhausted(const std::string& why) : std::runtime_error(why) {}
};

// Thrown when a line cannot be written: what follows would be missing from
// the trace, so the run stops there. `error` is the system's error number.
class OutputFailed : public std::runtime_error {
public:
    explicit OutputFailed(int error) : std::runtime_error("cannot write standard output"), error_(error) {}
    int error() const { return error_; }

private:
    int error_;
};

class TraceView : public RunView {
public:
    TraceView(std::FILE* out, std::FILE* in, bool showListing) : out_(out), in_(in), showListing_(showListing) {}

    void selectListingLine(LineNumber n) override;
    void showCurrentLine(LineNumber n) override;
    void rebuildListing(std::string_view text) override;
    void addOutput(std::string_view number) override;
    std::int32_t requestInput() override;
    void showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult) override;
    void showNormalEnd() override;

    // Prints the line a failed step shows.
    void showFailure();

    // Writes out what the buffer holds; throws OutputFailed when it cannot.
    void flush();

private:
    void put(std::string_view text);
    void putNumber(std::int32_t n);
    // Makes room for `size` more bytes, writing out what is there if needed.
    void reserve(std::size_t size);

    static constexpr std::size_t kBufferSize = 1 << 16;
    std::array<char, kBufferSize> buffer_;
    std::size_t used_ = 0;
    std::FILE* out_;
    std::FILE* in_;
    bool showListing_;
};

}  // namespace tavlo::trace
