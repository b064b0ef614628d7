// The toolkit dialog behind Dialog: built from a template, it turns key
// presses, clicks and close requests into commands for its procedure.
// Private to the Qt backend and its tests.
#pragma once

#include <QDialog>
#include <QHash>

#include "dialog.h"
#include "templates.h"

namespace tavlo::platform {

class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    TemplateDialog(const resources::DialogTemplate& dialogTemplate, QWidget* owner, DialogProcedure& procedure);

    QWidget* control(int id) const;
    // The one handle procedures get for this dialog; it lives as long as the dialog.
    Dialog& handle() { return handle_; }
    const resources::DialogTemplate& dialogTemplate() const { return template_; }

    void sendCommand(int id);

    // A close request from a procedure: a dialog ends only through here.
    void endWith(int result);
    // Hands the keyboard focus on from the control `id`, which is about to
    // be disabled, so that the dialog keeps hearing keys.
    void passFocusFrom(int id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();

    const resources::DialogTemplate& template_;
    DialogProcedure& procedure_;
    QHash<int, QWidget*> controls_;
    Dialog handle_{*this};
    bool ending_ = false;
};

}  // namespace tavlo::platform
