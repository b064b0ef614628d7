// What a step asks its view to show. The run dialog realises it; tests and the
// trace tool record it. A step calls these in a fixed order (see executeStep).
#pragma once

#include <cstdint>
#include <string_view>

#include "program_text.h"

namespace tavlo {

// The number requestInput gives is read from at most this many characters,
// a minus sign included: what the input box takes.
inline constexpr int kInputCharacters = 8;

class RunView {
public:
    virtual ~RunView() = default;

    // Highlights line n of the program listing.
    virtual void selectListingLine(LineNumber n) = 0;
    // Shows n as the line of the instruction now being executed.
    virtual void showCurrentLine(LineNumber n) = 0;
    // Empties the listing and fills it again from `text`.
    virtual void rebuildListing(std::string_view text) = 0;
    // Enters a decimal number into the output list.
    virtual void addOutput(std::string_view number) = 0;
    // Asks the user for a number and returns only once one is given.
    virtual std::int32_t requestInput() = 0;
    virtual void showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult) = 0;
    // Shows that the program ended normally and stops offering steps.
    virtual void showNormalEnd() = 0;

protected:
    RunView() = default;
    RunView(const RunView&) = default;
    RunView& operator=(const RunView&) = default;
};

}  // namespace tavlo
