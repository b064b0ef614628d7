// Process-wide set-up of the toolkit: the application object, its names and
// the fonts every window uses.
#pragma once

#include <memory>
#include <string_view>

class QApplication;
class QTranslator;

namespace tavlo::platform {

// Maps the face the dialog templates ask for, which no Linux font answers to,
// onto an installed Japanese proportional Gothic. Safe to call more than once.
void installFontSubstitutes();

class Application {
public:
    // `className` names the application to the desktop, which groups and
    // labels its windows by it.
    Application(int& argc, char** argv, std::string_view className);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the event loop until the last window closes; returns the exit code.
    int run();

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QTranslator> translator_;
};

// False when no window can be shown: no display to connect to and no other
// platform chosen. The toolkit would abort there, so callers check first.
bool displayAvailable();

}  // namespace tavlo::platform
