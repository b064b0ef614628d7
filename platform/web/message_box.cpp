// A message box: text, caption, one OK button and no icon, modal over the
// page until it is answered.
#include "message_box.h"

#include "dom.h"
#include "templates.h"
#include "event_pump.h"
#include "web_window.h"

namespace tavlo::platform {
namespace {

// Lives for one question: the constructor builds the box, run() blocks in a nested pump, and the
// destructor takes the box off the page before giving up its number.
class MessageBoxWindow final : public web::EventSink {
public:
    MessageBoxWindow(WindowRef owner, std::string_view text, std::string_view caption)
        : native_{web::addWindow(*this)}
    {
        // Without an owner, windowIdOf passes 0.
        web::dom::createMessageBox(native_.id, windowIdOf(owner), text, caption);
    }
    ~MessageBoxWindow() override
    {
        web::dom::closeWindow(native_.id);
        web::removeWindow(native_.id);
    }
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    void run()
    {
        // The second argument puts the keyboard focus on the OK button.
        web::dom::showWindow(native_.id, resources::kOkCommand);
        web::pumpUntil([this] { return answered_; });
    }

    void handle(const web::Event& event) override
    {
        // Only a Dismiss event sets the flag run() waits for; other kinds leave the box open.
        if (event.kind == web::EventKind::Dismiss) {
            answered_ = true;
        }
    }

private:
    NativeWindow native_;
    bool answered_ = false;
};

}  // namespace

void showMessageBox(WindowRef owner, std::string_view text, std::string_view caption)
{
    MessageBoxWindow box(owner, text, caption);
    box.run();
}

}  // namespace tavlo::platform
