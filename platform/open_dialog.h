// A dialog opened from its template but not yet running: the entry point for
// benchmarks, screenshots and tests that drive a dialog without a modal loop,
// showing it and sending it commands as clicks and keys would. The program
// itself only ever calls runModalDialog, which opens one and runs it.
#pragma once

#include <memory>

#include "dialog.h"
#include "templates.h"
#include "window.h"

namespace tavlo::platform {

// Built from its template, initialised by its procedure and placed at the
// top-left corner of its owner's client area.
class OpenDialog {
public:
    OpenDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure);
    ~OpenDialog();
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

    WindowRef window() const;
    // Delivers a command as a click or key would.
    void command(int id);
    void show();
    // Runs the dialog modally until its procedure ends it.
    int exec();

private:
    std::unique_ptr<TemplateDialog> dialog_;
};

}  // namespace tavlo::platform
