#include "application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "fonts.h"
#include "program_strings.h"

namespace tavlo::platform {

struct Application::State {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QTranslator> translator;
};

Application::Application(int& argc, char** argv, std::string_view className, std::string_view desktopId)
    : state_(std::make_unique<State>())
{
    const QString name = fromUtf8(className);
    // Set before the application object exists, so that the platform
    // integration names the windows' class after it.
    QCoreApplication::setApplicationName(name);
    state_->app = std::make_unique<QApplication>(argc, argv);
    // On Wayland the window is tied to its desktop entry, and so to its name
    // and icon in the desktop's menus, by this id.
    QGuiApplication::setDesktopFileName(fromUtf8(desktopId));
    installFontSubstitutes();
    // The interface is Japanese whatever the desktop's language, so the
    // toolkit's own dialogs and buttons speak Japanese too where Qt's
    // translations are installed; without them they stay in English.
    state_->translator = std::make_unique<QTranslator>();
    if (state_->translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(state_->translator.get());
    }
}

Application::~Application() = default;

int Application::run() { return QApplication::exec(); }

// Without a display to connect to and with no other platform chosen, the
// toolkit would abort on its first window.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace tavlo::platform
