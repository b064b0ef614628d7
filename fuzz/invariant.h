// How a fuzz target reports a broken invariant: it names it on standard
// error and aborts, which libFuzzer records as a crash with its input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tavlo::fuzz {

[[noreturn]] inline void violated(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

inline void require(bool holds, const char* target, const char* what)
{
    if (!holds) {
        violated(target, what);
    }
}

}  // namespace tavlo::fuzz
