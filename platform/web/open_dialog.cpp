/*
 * Wraps a TemplateDialog for the shell, forwarding each call to it, and offers a one-call modal
 * run that returns the dialog's result.
 */
#include "open_dialog.h"

#include "template_dialog.h"

namespace tavlo::platform {

OpenDialog::OpenDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure)
    : dialog_(std::make_unique<TemplateDialog>(dialogTemplate, owner, procedure))
{
    // The TemplateDialog constructor has built the controls by now, so the procedure can fill them
    // before anything is shown.
    procedure.initialize(dialog_->handle());
}

OpenDialog::~OpenDialog() = default;

WindowRef OpenDialog::window() const { return dialog_->window(); }

void OpenDialog::command(int id) { dialog_->sendCommand(id); }

void OpenDialog::show() { dialog_->show(); }

int OpenDialog::exec() { return dialog_->exec(); }

int runModalDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure)
{
    return OpenDialog(dialogTemplate, owner, procedure).exec();
}

}  // namespace tavlo::platform
