// A dialog built from its template as elements of the page, positioned in
// pixels converted from its dialog units. It turns the page's events into
// its procedure's commands; only the procedure ends it. Private to the web
// backend and its tests.
#pragma once

#include <map>

#include "dialog.h"
#include "event_pump.h"
#include "templates.h"
#include "web_window.h"

namespace tavlo::platform {

class TemplateDialog final : public web::EventSink {
public:
    TemplateDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure);
    ~TemplateDialog() override;
    TemplateDialog(const TemplateDialog&) = delete;
    TemplateDialog& operator=(const TemplateDialog&) = delete;

    WindowRef window() { return WindowRef(&native_); }
    int windowId() const { return native_.id; }
    WindowRef owner() const { return owner_; }
    Dialog& handle() { return handle_; }
    const resources::DialogTemplate& dialogTemplate() const { return template_; }
    // The kind of the control with this id, if there is one.
    const resources::ControlTemplate* control(int id) const;

    void show();
    bool shown() const { return shown_; }
    void sendCommand(int id);
    // A close request from a procedure: a dialog ends only through here.
    void endWith(int result);
    // Hands the keyboard focus on from the control `id`, which is about to
    // be disabled, so that the dialog keeps hearing keys.
    void passFocusFrom(int id);
    // Runs the pump until the procedure ends the dialog.
    int exec();

    void handle(const web::Event& event) override;

private:
    void build();
    void pressKey(int id, web::KeyCode key);

    const resources::DialogTemplate& template_;
    WindowRef owner_;
    DialogProcedure& procedure_;
    NativeWindow native_{0};
    Dialog handle_{*this};
    std::map<int, const resources::ControlTemplate*> controls_;
    bool shown_ = false;
    bool ended_ = false;
    int result_ = 0;
};

TemplateDialog* dialogOf(WindowRef window);

}  // namespace tavlo::platform
