// The application object every window of the tests needs: it registers the
// main window's class as tavlo.exe does.
#include <gtest/gtest.h>

#include "application.h"
#include "identity.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    tavlo::platform::Application app(argc, argv, tavlo::resources::kWindowClass, tavlo::resources::kAppId);
    return RUN_ALL_TESTS();
}
