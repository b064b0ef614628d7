// A RunView that writes down every call, so tests can compare what a step
// showed, and in which order, with what the machine promises.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "run_view.h"

namespace tavlo::test {

class RecordingView : public RunView {
public:
    std::vector<std::string> calls;
    std::deque<std::int32_t> inputs;
    std::string lastListing;

    void selectListingLine(LineNumber n) override { calls.push_back("select " + std::to_string(n)); }
    void showCurrentLine(LineNumber n) override { calls.push_back("current " + std::to_string(n)); }
    void rebuildListing(std::string_view text) override
    {
        lastListing.assign(text);
        calls.push_back("listing");
    }
    void addOutput(std::string_view number) override { calls.push_back("output " + std::string(number)); }
    std::int32_t requestInput() override
    {
        const std::int32_t value = inputs.empty() ? 0 : inputs.front();
        if (!inputs.empty()) {
            inputs.pop_front();
        }
        calls.push_back("input " + std::to_string(value));
        return value;
    }
    void showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult) override
    {
        calls.push_back("values " + std::to_string(a) + " " + std::to_string(r) + " " + std::to_string(u) + " " +
                        std::to_string(lastResult));
    }
    void showNormalEnd() override { calls.push_back("end"); }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
};

// Joins lines with CR LF, as the editor writes them, with no break after the last.
inline std::string crlf(std::initializer_list<std::string_view> lines)
{
    std::string text;
    bool first = true;
    for (std::string_view line : lines) {
        if (!first) {
            text += "\r\n";
        }
        text += line;
        first = false;
    }
    return text;
}

}  // namespace tavlo::test
