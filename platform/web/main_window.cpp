// The main window is the page: the menu bar across its top and, below it, the
// light-grey client area holding the editor and the gutter. The browser's
// window has the frame and the caption; the page's title is the caption.
#include "main_window.h"

#include <string>

#include "dom.h"
#include "identity.h"
#include "event_pump.h"
#include "program_editor.h"
#include "web_window.h"

namespace tavlo::platform {

class MainWindowWidget final : public web::EventSink {
public:
    MainWindowWidget(const MainWindowSetup& setup, MainWindowHandler& handler)
        : handler_(handler), native_{web::addWindow(*this)}, editorId_(setup.editorId), gutterId_(setup.gutterId)
    {
        std::string commands;
        // One line per menu command, id and text parted by a tab: id 7 with the text "Run" becomes
        // "7\tRun\n".
        for (const resources::MenuCommand& c : setup.menu.commands) {
            commands += std::to_string(c.id) + "\t" + std::string(c.text) + "\n";
        }
        web::dom::createMain(native_.id, setup.title, commands, setup.editorName, setup.gutterName, setup.width,
                             setup.height);
        // Edit events dereference editor_, so it has to exist before the pump next hands this
        // window an event.
        editor_ = std::make_unique<web::ProgramEditor>(native_.id, setup.editorByteLimit);
    }
    ~MainWindowWidget() override { web::removeWindow(native_.id); }
    // addWindow was given this very object and window() points into it, so a copy would answer to
    // a number registered for another.
    MainWindowWidget(const MainWindowWidget&) = delete;
    MainWindowWidget& operator=(const MainWindowWidget&) = delete;

    void handle(const web::Event& event) override
    {
        switch (event.kind) {
        case web::EventKind::Size:
            handler_.sized(event.a, event.b);
            break;
        case web::EventKind::Command:
            handler_.command(event.id);
            break;
        case web::EventKind::EditorView:
            handler_.editorViewChanged();
            break;
        case web::EventKind::Edit:
            if (editor_->handleEdit(event)) {
                handler_.editorViewChanged();
            }
            break;
        case web::EventKind::Key:
            // The page decided already whether the browser sees the key.
            if (event.id >= static_cast<int>(Key::F1) && event.id <= static_cast<int>(Key::Digit0)) {
                const auto modifiers = static_cast<Modifiers>(event.a & (kShift | kCtrl));
                handler_.keyPressed(KeyPress{static_cast<Key>(event.id), modifiers});
            }
            break;
        case web::EventKind::Dismiss:
        case web::EventKind::DialogKey:
            break;
        }
    }

    WindowRef window() { return WindowRef(&native_); }
    int id() const { return native_.id; }
    int editorId() const { return editorId_; }
    int gutterId() const { return gutterId_; }
    web::ProgramEditor& editor() { return *editor_; }

private:
    MainWindowHandler& handler_;
    NativeWindow native_;
    int editorId_;
    int gutterId_;
    std::unique_ptr<web::ProgramEditor> editor_;
};

MainWindow::MainWindow(const MainWindowSetup& setup, MainWindowHandler& handler)
    : widget_(std::make_unique<MainWindowWidget>(setup, handler))
{
}

// Defaulted here because MainWindowWidget is a complete type only in this file.
MainWindow::~MainWindow() = default;

WindowRef MainWindow::window() const { return widget_->window(); }

// Nothing is left to do, since the constructor already had the page create the window.
void MainWindow::show() {}

void MainWindow::setTitle(std::string_view title) { web::dom::setTitle(title); }

// Translates the setup's control ids into the page's own two; an id that is neither is ignored.
void MainWindow::moveControl(int id, int x, int y, int width, int height)
{
    if (id == widget_->editorId()) {
        web::dom::moveMainControl(widget_->id(), web::dom::MainControl::Editor, x, y, width, height);
    } else if (id == widget_->gutterId()) {
        web::dom::moveMainControl(widget_->id(), web::dom::MainControl::Gutter, x, y, width, height);
    }
}

// Read from the editor's model, not from the page's text box.
std::string MainWindow::editorBytes() const { return widget_->editor().bytes(); }

void MainWindow::setEditorBytes(std::string_view bytes) { widget_->editor().setBytes(bytes); }

EditorView MainWindow::editorView() const
{
    const web::dom::View view = web::dom::editorView(widget_->id());
    return {view.first, view.rows};
}

// The browser zooms the page, and the page is laid out to follow.
void MainWindow::setZoom(int) {}

void MainWindow::setGutterText(std::string_view rows) { web::dom::setGutter(widget_->id(), rows); }

// The site keeps the guide in guide/ beside the application's page.
bool MainWindow::openGuide() { return web::dom::openPage(resources::kPackagedGuidePage); }

}  // namespace tavlo::platform
