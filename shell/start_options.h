// The application's command line: nothing but the projector view's start,
// "--zoom PERCENT" (or "--zoom=PERCENT"), from 100 to 300.
#pragma once

#include <string>

#include "zoom.h"

namespace tavlo::shell {

struct StartOptions {
    int zoom = kNormalZoom;
    // What was wrong with the command line, in one line; empty when nothing.
    std::string error;
};

StartOptions readStartOptions(int argc, const char* const* argv);

}  // namespace tavlo::shell
