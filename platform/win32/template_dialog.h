// A dialog of the system's dialog manager built from a template, with the
// procedure that answers its commands.
#pragma once

#include <windows.h>

#include "dialog.h"
#include "dialog_template.h"
#include "templates.h"

namespace tavlo::platform {

class TemplateDialog {
public:
    TemplateDialog(const resources::DialogTemplate& dialogTemplate, DialogProcedure& procedure);
    ~TemplateDialog();
    TemplateDialog(const TemplateDialog&) = delete;
    TemplateDialog& operator=(const TemplateDialog&) = delete;

    // Runs the dialog in the system's modal loop until the procedure ends it.
    int runModal(HWND owner);
    // Creates the dialog without running it; exec() runs it later.
    void create(HWND owner);
    int exec();

    HWND window() const { return window_; }
    HWND control(int id) const;
    // Hands the procedure a command as a click or key would.
    void command(int id);
    void end(int result);
    // Hands the keyboard focus on from the control `id`, which is about to
    // be disabled, through the dialog manager.
    void passFocusFrom(int id);

private:
    static INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL initialize(HWND window);

    const resources::DialogTemplate& template_;
    DialogProcedure& procedure_;
    DialogTemplateBytes bytes_;
    Dialog dialog_;
    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    bool modal_ = false;
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace tavlo::platform
