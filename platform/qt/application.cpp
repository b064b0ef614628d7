#include "application.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include "program_strings.h"

namespace tavlo::platform {

void installFontSubstitutes()
{
    // The first of these that is installed wins; setup installs IPAPGothic.
    const QStringList gothics = {"IPAPGothic", "VL PGothic", "Noto Sans CJK JP", "IPAGothic"};
    for (const QString& face : {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic")}) {
        QFont::insertSubstitutions(face, gothics);
    }
}

Application::Application(int& argc, char** argv, std::string_view className)
{
    const QString name = fromUtf8(className);
    // Set before the application object exists, so that the platform
    // integration names the windows' class after it.
    QCoreApplication::setApplicationName(name);
    app_ = std::make_unique<QApplication>(argc, argv);
    // On Wayland the window is tied to its desktop entry, and so to its name
    // and icon in the desktop's menus, by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tavlo.TavloRZ7"));
    installFontSubstitutes();
    // The interface is Japanese whatever the desktop's language, so the
    // toolkit's own dialogs and buttons speak Japanese too where Qt's
    // translations are installed; without them they stay in English.
    translator_ = std::make_unique<QTranslator>();
    if (translator_->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator_.get());
    }
}

Application::~Application() = default;

int Application::run() { return QApplication::exec(); }

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace tavlo::platform
