#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QUrl>
#include <QWindow>
#include <optional>

#include "fonts.h"
#include "frame_watch.h"
#include "gutter.h"
#include "identity.h"
#include "program_editor.h"
#include "program_strings.h"
#include "qt_window.h"

namespace tavlo::platform {


namespace {

// The stock light-grey brush of the classic desktop.
const QColor kLightGrey(192, 192, 192);

// The client area tells the handler its size whenever it changes, the way a
// size message would.
class ClientArea : public QWidget {
public:
    ClientArea(MainWindowHandler& handler, QWidget* parent) : QWidget(parent), handler_(handler)
    {
        QPalette grey = palette();
        grey.setColor(QPalette::Window, kLightGrey);
        setPalette(grey);
        setAutoFillBackground(true);
        // The window itself holds the keyboard focus at start, not the
        // editor, which takes it when clicked (or through Tab from here).
        // A click on the grey background leaves the focus where it is.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        handler_.sized(event->size().width(), event->size().height());
    }

private:
    MainWindowHandler& handler_;
};

// The key as the interface names it, or nothing for a key it has no name
// for. Keys held with Alt belong to the menu bar. A US layout's "+" key
// types "=" unshifted; Shift with it would be the "=" of a Japanese layout's
// "-" key, which is no plus.
std::optional<KeyPress> namedKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers held = event.modifiers();
    if (held & Qt::AltModifier) {
        return std::nullopt;
    }
    Modifiers modifiers = kNoModifiers;
    if (held & Qt::ShiftModifier) {
        modifiers |= kShift;
    }
    if (held & Qt::ControlModifier) {
        modifiers |= kCtrl;
    }
    const int key = event.key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return KeyPress{static_cast<Key>(static_cast<int>(Key::F1) + (key - Qt::Key_F1)), modifiers};
    }
    switch (key) {
    case Qt::Key_Plus: return KeyPress{Key::Plus, modifiers};
    case Qt::Key_Equal:
        if (!(held & Qt::ShiftModifier)) {
            return KeyPress{Key::Plus, modifiers};
        }
        return std::nullopt;
    case Qt::Key_Minus: return KeyPress{Key::Minus, modifiers};
    case Qt::Key_0: return KeyPress{Key::Digit0, modifiers};
    default: return std::nullopt;
    }
}

// The toolkit reads "[*]" in a window title as the place of its
// modified-document mark and drops it; doubled, it stands for itself, so any
// file name shows exactly as it is called.
QString literalTitle(std::string_view title)
{
    return fromUtf8(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

}  // namespace

class MainWindowWidget : public QMainWindow {
public:
    MainWindowWidget(const MainWindowSetup& setup, MainWindowHandler& handler)
        : handler_(handler), outerSize_(setup.width, setup.height), editorId_(setup.editorId),
          gutterId_(setup.gutterId)
    {
        setWindowTitle(literalTitle(setup.title));
        QIcon icon;
        for (int size : {16, 32, 48, 64, 128, 256}) {
            icon.addFile(QStringLiteral(":/icons/tavlo-%1.png").arg(size), QSize(size, size));
        }
        setWindowIcon(icon);
        for (const resources::MenuCommand& command : setup.menu.commands) {
            QAction* action = menuBar()->addAction(fromUtf8(command.text));
            const int id = command.id;
            connect(action, &QAction::triggered, this, [this, &handler, id] {
                leaveMenuBar();
                handler.command(id);
            });
        }
        // The menu bar takes the keyboard focus while it is worked with Alt
        // and the arrow keys; it remembers where the focus was before.
        focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                              [this, bar = menuBar()](QWidget* old, QWidget* now) {
                                  if (now == bar && old != nullptr && old->window() == this) {
                                      focusBeforeMenuBar_ = old;
                                  }
                              });

        // Both controls start with no size; the first size report places them.
        auto* client = new ClientArea(handler, this);
        editor_ = new ProgramEditor(setup.editorByteLimit, client);
        editor_->setObjectName(QString::number(setup.editorId));
        editor_->setAccessibleName(fromUtf8(setup.editorName));
        editor_->setGeometry(0, 0, 0, 0);
        gutter_ = new Gutter(client);
        gutter_->setObjectName(QString::number(setup.gutterId));
        gutter_->setAccessibleName(fromUtf8(setup.gutterName));
        gutter_->setFont(editor_->font());
        gutter_->setGeometry(0, 0, 0, 0);
        connect(editor_, &ProgramEditor::viewChanged, this, [&handler] { handler.editorViewChanged(); });
        setCentralWidget(client);
        client->setFocus(Qt::OtherFocusReason);

        resize(outerSize_);
        setMinimumSize(outerSize_);
    }

    // The focus moves while the children go, after this part of the window
    // is gone already.
    ~MainWindowWidget() override { disconnect(focusWatch_); }

    ProgramEditor* editor() const { return editor_; }
    Gutter* gutter() const { return gutter_; }

    QWidget* control(int id) const
    {
        if (id == editorId_) {
            return editor_;
        }
        return id == gutterId_ ? gutter_ : nullptr;
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QMainWindow::event(event);
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize: followFrame(); break;
        default: break;
        }
        return handled;
    }

    // Keys the editor has no use for come here from it, and so do keys
    // pressed while the window itself holds the focus.
    void keyPressEvent(QKeyEvent* event) override
    {
        const std::optional<KeyPress> press = namedKey(*event);
        if (press && handler_.keyPressed(*press)) {
            event->accept();
            return;
        }
        QMainWindow::keyPressEvent(event);
    }

private:
    // A command chosen from the menu bar with the keyboard runs while the menu
    // bar still holds the focus; a dialog it opens would hand the focus back
    // to the menu bar when it closes, and typing would go nowhere. So the
    // focus goes back where it was first, as Escape would send it.
    void leaveMenuBar()
    {
        if (menuBar()->hasFocus()) {
            QWidget* back = focusBeforeMenuBar_ ? focusBeforeMenuBar_.data() : centralWidget();
            back->setFocus(Qt::MenuBarFocusReason);
        }
    }

    // The outer size counts the window manager's frame, which a reparenting
    // window manager reveals only once it has framed the window (the window
    // then moves into the frame) and may change later. Whenever the frame
    // turns out different, the smallest inside is the outer size less the
    // frame, and a window the user has not resized yet keeps the outer size
    // exactly.
    void followFrame()
    {
        if (windowHandle() == nullptr) {
            return;
        }
        // The window's own record of its frame is renewed only when it moves;
        // the platform window's is always current.
        const QMargins margins = windowHandle()->frameMargins();
        const QSize frame = QSize(margins.left() + margins.right(), margins.top() + margins.bottom())
                                .expandedTo(QSize(0, 0));
        if (frame == frame_) {
            return;
        }
        const bool untouched = size() == outerSize_ - frame_;
        frame_ = frame;
        setMinimumSize(outerSize_ - frame);
        if (untouched) {
            resize(outerSize_ - frame);
        }
    }

    MainWindowHandler& handler_;
    QSize outerSize_;
    int editorId_;
    int gutterId_;
    ProgramEditor* editor_ = nullptr;
    Gutter* gutter_ = nullptr;
    QSize frame_{0, 0};
    QPointer<QWidget> focusBeforeMenuBar_;
    QMetaObject::Connection focusWatch_;
    FrameWatch frameWatch_{*this, [this] { followFrame(); }};
};

MainWindow::MainWindow(const MainWindowSetup& setup, MainWindowHandler& handler)
    : widget_(std::make_unique<MainWindowWidget>(setup, handler))
{
}

MainWindow::~MainWindow() = default;

WindowRef MainWindow::window() const { return refTo(widget_.get()); }

void MainWindow::show() { widget_->show(); }

void MainWindow::setTitle(std::string_view title) { widget_->setWindowTitle(literalTitle(title)); }

void MainWindow::moveControl(int id, int x, int y, int width, int height)
{
    if (QWidget* control = widget_->control(id)) {
        control->setGeometry(x, y, std::max(0, width), std::max(0, height));
    }
}

std::string MainWindow::editorBytes() const { return widget_->editor()->programBytes(); }

void MainWindow::setEditorBytes(std::string_view bytes) { widget_->editor()->setProgramBytes(bytes); }

EditorView MainWindow::editorView() const
{
    return {widget_->editor()->firstVisibleLine(), widget_->editor()->fullyVisibleRows()};
}

void MainWindow::setZoom(int percent)
{
    setZoomPercent(percent);
    widget_->editor()->setZoom(percent);
    widget_->gutter()->setFont(widget_->editor()->font());
}

void MainWindow::setGutterText(std::string_view rows)
{
    Gutter* gutter = widget_->gutter();
    gutter->setRowGeometry(widget_->editor()->firstRowTop(), widget_->editor()->rowPitch());
    gutter->setText(rows);
}

// The desktop's handler for local files shows the page: its browser, or the
// help viewer it has chosen for HTML.
bool MainWindow::openGuide()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const std::string_view page : {resources::kInstalledGuidePage, resources::kBuiltGuidePage}) {
        const QString path = QDir::cleanPath(programFolder.absoluteFilePath(fromUtf8(page)));
        if (QFileInfo(path).isFile()) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        }
    }
    return false;
}

}  // namespace tavlo::platform
