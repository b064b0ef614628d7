// A RunView that prints each call as one line and answers `get` from a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <stdexcept>

#include "run_view.h"

namespace tavlo::trace {

// Thrown by requestInput when the input stream holds no further number; the
// step that asked cannot complete, so the run stops there.
class InputExhausted : public std::runtime_error {
public:
    InputExhausted() : std::runtime_error("standard input is exhausted") {}
};

class TraceView : public RunView {
public:
    TraceView(std::FILE* out, std::istream& in, bool showListing) : out_(out), in_(in), showListing_(showListing) {}

    void selectListingLine(LineNumber n) override;
    void showCurrentLine(LineNumber n) override;
    void rebuildListing(std::string_view text) override;
    void addOutput(std::string_view number) override;
    std::int32_t requestInput() override;
    void showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult) override;
    void showNormalEnd() override;

    bool ended() const { return ended_; }

private:
    std::FILE* out_;
    std::istream& in_;
    bool showListing_;
    bool ended_ = false;
};

}  // namespace tavlo::trace
