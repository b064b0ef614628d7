// How a dialog turns keys, clicks and close requests into its procedure's
// commands, where the focus goes from a control disabled under it, and why
// only the procedure can end it.
#include <QCloseEvent>
#include <QKeyEvent>

#include "dialog_keys.h"
#include "template_dialog.h"

namespace tavlo::platform {

using resources::ControlKind;
using resources::ControlTemplate;

void TemplateDialog::sendCommand(int id) { procedure_.command(handle_, id); }

void TemplateDialog::endWith(int result)
{
    ending_ = true;
    done(result);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        sendCommand(commandForKey(DialogKey::Enter));
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        sendCommand(commandForKey(DialogKey::Escape));
        return;
    }
    QDialog::keyPressEvent(event);
}

void TemplateDialog::passFocusFrom(int id)
{
    const int next = focusAfterDisabling(template_, id, [this](int other) {
        const QWidget* c = control(other);
        return c != nullptr && c->isEnabled();
    });
    if (QWidget* target = control(next)) {
        target->setFocus(Qt::TabFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

void TemplateDialog::closeEvent(QCloseEvent* event)
{
    if (!ending_) {
        sendCommand(resources::kCancelCommand);
    }
    // The procedure decides: it either ended the dialog or refused to close.
    if (ending_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TemplateDialog::reject() { sendCommand(resources::kCancelCommand); }

void TemplateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The keyboard focus starts in the first edit box, where a user expects
    // to type, and otherwise on the first control the Tab key reaches.
    for (const ControlTemplate& c : template_.controls) {
        if (c.kind == ControlKind::Edit && control(c.id)) {
            control(c.id)->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

}  // namespace tavlo::platform
