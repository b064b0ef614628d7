// GUI tests drive real widgets; without a display they use Qt's offscreen
// platform, which CI always does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "qt/fonts.h"

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns about every window it cannot size-hint; the
// warning says nothing about the code under test.
void quietOffscreenWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints"))) {
        return;
    }
    if (defaultHandler != nullptr) {
        defaultHandler(type, context, message);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    defaultHandler = qInstallMessageHandler(quietOffscreenWarnings);
    ::testing::InitGoogleTest(&argc, argv);
    // What the toolkit remembers (the file dialogs' last folder, say) goes to
    // a test location, never into the settings of the user running the tests.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    tavlo::platform::installFontSubstitutes();
    return RUN_ALL_TESTS();
}
