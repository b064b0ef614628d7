#include "template_dialog.h"

#include "accessible_names.h"
#include "control_keys.h"
#include "dialog_keys.h"
#include "drawn_list.h"
#include "text_room.h"
#include "win32_window.h"

namespace tavlo::platform {

namespace {

// The first edit box of the dialog, in tab order, or none.
HWND firstEditBox(const resources::DialogTemplate& dialogTemplate, HWND window)
{
    for (const resources::ControlTemplate& control : dialogTemplate.controls) {
        if (control.kind == resources::ControlKind::Edit) {
            return GetDlgItem(window, control.id);
        }
    }
    return nullptr;
}

// The top-left corner of the owner's client area, in screen coordinates.
POINT clientOrigin(HWND owner)
{
    POINT origin{0, 0};
    if (owner != nullptr) {
        ClientToScreen(owner, &origin);
    }
    return origin;
}

}  // namespace

TemplateDialog::TemplateDialog(const resources::DialogTemplate& dialogTemplate, DialogProcedure& procedure)
    : template_(dialogTemplate), procedure_(procedure), bytes_(dialogTemplate), dialog_(*this)
{
}

TemplateDialog::~TemplateDialog()
{
    if (window_ != nullptr && !modal_) {
        DestroyWindow(window_);
    }
}

int TemplateDialog::runModal(HWND owner)
{
    modal_ = true;
    owner_ = owner;
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), bytes_.get(), owner, dialogProcedure,
                                                   reinterpret_cast<LPARAM>(this));
    window_ = nullptr;
    return static_cast<int>(result);
}

void TemplateDialog::create(HWND owner)
{
    modal_ = false;
    owner_ = owner;
    CreateDialogIndirectParamW(GetModuleHandleW(nullptr), bytes_.get(), owner, dialogProcedure,
                               reinterpret_cast<LPARAM>(this));
}

int TemplateDialog::exec()
{
    // As the system's modal loop does: the owner takes no input meanwhile,
    // and the dialog manager sees every message first for its keys.
    const bool ownerWasEnabled = owner_ != nullptr && IsWindowEnabled(owner_) != FALSE;
    if (ownerWasEnabled) {
        EnableWindow(owner_, FALSE);
    }
    ShowWindow(window_, SW_SHOW);
    ended_ = false;
    MSG message;
    while (!ended_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // A quit request belongs to the loop outside this one.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1) {
            break;
        }
        if (IsDialogMessageW(window_, &message) == FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (ownerWasEnabled) {
        EnableWindow(owner_, TRUE);
    }
    ShowWindow(window_, SW_HIDE);
    return result_;
}

HWND TemplateDialog::control(int id) const { return GetDlgItem(window_, id); }

void TemplateDialog::command(int id) { procedure_.command(dialog_, id); }

void TemplateDialog::end(int result)
{
    result_ = result;
    ended_ = true;
    if (modal_) {
        EndDialog(window_, result);
    }
}

void TemplateDialog::passFocusFrom(int id)
{
    const int next = focusAfterDisabling(template_, id, [this](int other) {
        HWND c = control(other);
        return c != nullptr && IsWindowEnabled(c) != FALSE;
    });
    HWND target = next != resources::kUnaddressed ? control(next) : window_;
    SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
}

INT_PTR CALLBACK TemplateDialog::dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<TemplateDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return dialog->initialize(window);
    }
    auto* dialog = reinterpret_cast<TemplateDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    return dialog != nullptr ? dialog->handle(message, wParam, lParam) : FALSE;
}

BOOL TemplateDialog::initialize(HWND window)
{
    window_ = window;
    SetPropW(window, kTemplateDialogProperty, reinterpret_cast<HANDLE>(this));
    // The template was laid out for a narrower font than the one a system
    // may have in its place; no label or value may lose part of its text.
    makeRoomForTexts(window, template_);
    win32::annotateControls(window, template_);
    win32::takeOverControlKeys(window, template_);
    win32::keepListTexts(window, template_);
    const POINT origin = clientOrigin(owner_);
    SetWindowPos(window, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    procedure_.initialize(dialog_);
    // The focus starts in the first edit box; without one the dialog manager
    // gives it to the first control that takes it, as the TRUE result asks.
    if (HWND edit = firstEditBox(template_, window)) {
        SetFocus(edit);
        return FALSE;
    }
    return TRUE;
}

INT_PTR TemplateDialog::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DRAWITEM:
        return win32::drawListItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
    case WM_COMMAND:
        // Clicks, and the dialog manager's OK and cancel for Enter and
        // Escape (the commands dialog_keys.h gives them, since no button
        // here is ever the default one), come as BN_CLICKED (zero); the
        // notifications of list and edit boxes are no commands.
        if (HIWORD(wParam) == BN_CLICKED) {
            command(LOWORD(wParam));
        }
        return TRUE;
    case WM_CLOSE:
        // The close box and every other close request are the cancel
        // command, handed over at once; only the procedure ends the dialog.
        command(resources::kCancelCommand);
        return TRUE;
    case WM_DESTROY:
        win32::clearControlAnnotations(window_, template_);
        return FALSE;
    case WM_NCDESTROY:
        RemovePropW(window_, kTemplateDialogProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace tavlo::platform
