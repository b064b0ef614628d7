// The tests that need a real X server and a window manager: tests/qt/desktop's
// with-desktop script starts both and runs this. The application object is
// the one tavlo makes, translations included.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "application.h"
#include "identity.h"
#include "shell.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // What the toolkit remembers (the file dialogs' last folder, say) goes to
    // a test location, never into the settings of the user running the tests.
    QStandardPaths::setTestModeEnabled(true);
    tavlo::platform::Application app(argc, argv, tavlo::resources::kWindowClass, tavlo::resources::kAppId);
    return RUN_ALL_TESTS();
}
