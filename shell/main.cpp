// Tavlo Type RZ-7: the editor window, from which programs are opened, saved
// and run. Its one command-line option is the projector view's start
// (--zoom PERCENT, see start_options.h); it keeps no settings.
#include <cstdio>

#include "application.h"
#include "identity.h"
#include "shell.h"
#include "start_options.h"

int main(int argc, char** argv)
{
    if (!tavlo::platform::displayAvailable()) {
        std::fprintf(stderr,
                     "tavlo: no display to open the window on; start it from a desktop session, or under a virtual "
                     "display with: xvfb-run -a scripts/run\n");
        return 1;
    }
    tavlo::platform::Application app(argc, argv, tavlo::resources::kWindowClass, tavlo::resources::kAppId);
    // The toolkit has taken its own options out of the arguments by now.
    const tavlo::shell::StartOptions options = tavlo::shell::readStartOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "tavlo: %s\n", options.error.c_str());
        return 2;
    }
    tavlo::shell::Shell shell(options.zoom);
    shell.window().show();
    return app.run();
}
