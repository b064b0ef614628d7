// Tavlo Type RZ-7: the editor window, from which programs are opened, saved
// and run. It takes no command-line arguments and keeps no settings.
#include <cstdio>

#include "application.h"
#include "identity.h"
#include "shell.h"

int main(int argc, char** argv)
{
    if (!tavlo::platform::displayAvailable()) {
        std::fprintf(stderr,
                     "tavlo: no display to open the window on; start it from a desktop session, or under a virtual "
                     "display with: xvfb-run -a scripts/run\n");
        return 1;
    }
    tavlo::platform::Application app(argc, argv, tavlo::resources::kWindowClass, tavlo::resources::kAppId);
    tavlo::shell::Shell shell;
    shell.window().show();
    return app.run();
}
