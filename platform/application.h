// Process-wide set-up of the backend: the application object, its names and
// the fonts every window uses.
#pragma once

#include <memory>
#include <string_view>

namespace tavlo::platform {

class Application {
public:
    // `className` names the application to the desktop, which groups and
    // labels its windows by it; `desktopId` names its desktop entry, through
    // which a desktop finds its name and icon.
    Application(int& argc, char** argv, std::string_view className, std::string_view desktopId);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the event loop until the last window closes; returns the exit code.
    int run();

private:
    // What the backend keeps for the life of the application.
    struct State;
    std::unique_ptr<State> state_;
};

// False when no window can be shown. The backend may abort the program when
// asked to show one there, so callers check first.
bool displayAvailable();

}  // namespace tavlo::platform
