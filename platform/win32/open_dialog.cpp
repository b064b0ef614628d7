/*
 * Wraps TemplateDialog two ways: an object that creates its window on construction, and one call
 * that runs modally.
 */
#include "open_dialog.h"

#include "template_dialog.h"
#include "win32_window.h"

namespace tavlo::platform {

void DialogProcedure::initialize(Dialog&) {}

OpenDialog::OpenDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure)
    : dialog_(std::make_unique<TemplateDialog>(dialogTemplate, procedure))
{
    dialog_->create(hwndOf(owner));
}

// Defaulted here because unique_ptr's deleter needs TemplateDialog complete, which
// template_dialog.h provides.
OpenDialog::~OpenDialog() = default;

WindowRef OpenDialog::window() const { return refTo(dialog_->window()); }

void OpenDialog::command(int id) { dialog_->command(id); }

void OpenDialog::show() { ShowWindow(dialog_->window(), SW_SHOW); }

int OpenDialog::exec() { return dialog_->exec(); }

int runModalDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure)
{
    // The temporary lives until runModal returns, so procedure must outlast only this call.
    return TemplateDialog(dialogTemplate, procedure).runModal(hwndOf(owner));
}

}  // namespace tavlo::platform
