#include "application.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "startup.h"
#include "template_dialog.h"
#include "wide_text.h"
#include "win32_window.h"

namespace tavlo::platform {

namespace {

// A modeless dialog built from a template (one a test or tool opened without
// its own loop) gets its keys, Tab and Enter among them, from the dialog
// manager before anything else sees them.
bool takenByModelessDialog(MSG& message)
{
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    return root != nullptr && GetPropW(root, kTemplateDialogProperty) != nullptr &&
           IsDialogMessageW(root, &message) != FALSE;
}

bool loopRunning = false;

}  // namespace

struct Application::State {
    bool registered = false;
    bool comEntered = false;
};

Application::Application(int&, char**, std::string_view className, std::string_view)
    : state_(std::make_unique<State>())
{
    // The accessibility annotations of the controls are COM objects, made on
    // this, the windows' thread, in its single-threaded apartment, which OLE
    // makes; the editor takes text dragged in from other programs through
    // OLE's drag and drop.
    state_->comEntered = SUCCEEDED(OleInitialize(nullptr));
    // The application's manifest asks for version 6 of the common controls,
    // whose classes are registered here before the first window needs them.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    state_->registered = win32::registerMainWindowClass(wideFromUtf8(className));
}

Application::~Application()
{
    if (state_->comEntered) {
        OleUninitialize();
    }
}

int Application::run()
{
    // Without a window there is nothing that could ever end the loop: the
    // class could not be registered or the window not be made.
    if (!state_->registered || win32::liveMainWindows() == 0) {
        return 0;
    }
    loopRunning = true;
    MSG message{};
    BOOL got = 0;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1) {
            break;
        }
        if (takenByModelessDialog(message)) {
            continue;
        }
        // No accelerators: the menu's access keys reach the menu bar as
        // system characters, which TranslateMessage makes of Alt and a key.
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    loopRunning = false;
    return got == -1 ? 0 : static_cast<int>(message.wParam);
}

// A window can be shown wherever the process has a window station a user
// sees; a service's has none.
bool displayAvailable()
{
    USEROBJECTFLAGS flags{};
    HWINSTA station = GetProcessWindowStation();
    if (station == nullptr ||
        GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags), nullptr) == FALSE) {
        return true;
    }
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

namespace win32 {

namespace {
int windows = 0;
int showCommand = SW_SHOWDEFAULT;
int zoom = 100;
}  // namespace

bool messageLoopRunning() { return loopRunning; }
void setZoomPercent(int percent) { zoom = percent; }
int zoomPercent() { return zoom; }
void setStartupShowCommand(int command) { showCommand = command; }
int startupShowCommand() { return showCommand; }
int liveMainWindows() { return windows; }
void mainWindowCreated() { ++windows; }
void mainWindowDestroyed() { --windows; }

}  // namespace win32

}  // namespace tavlo::platform
