// The application in a page: the shipped font loaded before any window is
// measured, then the one event pump for as long as the page is open.
#include "application.h"

#include <emscripten.h>

#include "dom.h"
#include "event_pump.h"

EM_JS(int, tavlo_has_document, (), { return typeof document !== "undefined" ? 1 : 0; });

namespace tavlo::platform {

struct Application::State {};

Application::Application(int&, char**, std::string_view, std::string_view) : state_(std::make_unique<State>())
{
    web::dom::start();
}

Application::~Application() = default;

int Application::run()
{
    // A page has no last window to close: the program lives until the page goes.
    web::pumpUntil([] { return false; });
    return 0;
}

bool displayAvailable() { return tavlo_has_document() != 0; }

}  // namespace tavlo::platform
