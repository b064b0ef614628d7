// GUI tests drive real widgets; without a display they use Qt's offscreen
// platform, which CI always does.
#include <gtest/gtest.h>

#include <QApplication>

#include "application.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    tavlo::platform::installFontSubstitutes();
    return RUN_ALL_TESTS();
}
