/*
 * Builds a dialog from a template, lets its procedure initialize it, then places it over the
 * owner's client area, all before it can be shown or run.
 */
#include "open_dialog.h"

#include <QMainWindow>

#include "qt_window.h"
#include "template_dialog.h"

namespace tavlo::platform {

namespace {

// The owner's client area: below the menu bar for a main window, the whole
// inside of anything else.
QPoint clientOrigin(QWidget* owner)
{
    if (owner == nullptr) {
        return {0, 0};
    }
    // A main window without a central widget falls through to its own top-left corner.
    if (auto* mainWindow = qobject_cast<QMainWindow*>(owner); mainWindow && mainWindow->centralWidget()) {
        return mainWindow->centralWidget()->mapToGlobal(QPoint(0, 0));
    }
    return owner->mapToGlobal(QPoint(0, 0));
}

}  // namespace

OpenDialog::OpenDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure)
    : dialog_(std::make_unique<TemplateDialog>(dialogTemplate, widgetOf(owner), procedure))
{
    procedure.initialize(dialog_->handle());
    // Coming after initialize, this move overrides any position the procedure set there.
    dialog_->move(clientOrigin(widgetOf(owner)));
}

OpenDialog::~OpenDialog() = default;

WindowRef OpenDialog::window() const { return refTo(dialog_.get()); }

void OpenDialog::command(int id) { dialog_->sendCommand(id); }

void OpenDialog::show() { dialog_->show(); }

int OpenDialog::exec() { return dialog_->exec(); }

int runModalDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure)
{
    // The temporary lives until exec has returned, so the dialog is destroyed only once its result
    // is known.
    return OpenDialog(dialogTemplate, owner, procedure).exec();
}

}  // namespace tavlo::platform
