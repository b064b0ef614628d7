// Starts a window and quits as soon as it has painted once, so that the time
// and memory a start-up takes can be measured from outside. Built twice: as
// the application's own start-up, and as a bare toolkit program with an
// empty main window whose menu bar holds one Japanese item, to compare with.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#ifdef TAVLO_PROBE_APPLICATION
#include "application.h"
#include "identity.h"
#include "qt/qt_window.h"
#include "shell.h"
#endif

namespace {

// Quits once the watched window has painted.
class QuitOnPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QuitOnPaint quit;
#ifdef TAVLO_PROBE_APPLICATION
    tavlo::platform::Application app(argc, argv, tavlo::resources::kWindowClass, tavlo::resources::kAppId);
    tavlo::shell::Shell shell;
    QWidget* window = widgetOf(shell.window().window());
    window->installEventFilter(&quit);
    shell.window().show();
    return app.run();
#else
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addAction(QStringLiteral("開く(&O)"));
    window.resize(400, 300);
    window.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
#endif
}
