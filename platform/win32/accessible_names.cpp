#include "accessible_names.h"

// The property and class ids are defined here, once, rather than taken from
// a library that may not carry them.
#include <initguid.h>
#include <oleacc.h>

#include <iterator>

#include "wide_text.h"

namespace tavlo::platform::win32 {

namespace {

// The system's annotation service for this thread's windows, or none. A new
// one each time: it is cheap, and no reference then outlives the apartment.
IAccPropServices* annotationService()
{
    IAccPropServices* service = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&service)))) {
        return nullptr;
    }
    return service;
}

// The control's own accessible object is annotated, not the frame around it.
void annotate(HWND control, const MSAAPROPID& property, std::string_view text)
{
    if (control == nullptr) {
        return;
    }
    if (IAccPropServices* service = annotationService()) {
        service->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property,
                                wideFromUtf8(text).c_str());
        service->Release();
    }
}

}  // namespace

void setAccessibleName(HWND control, std::string_view name)
{
    if (!name.empty()) {
        annotate(control, PROPID_ACC_NAME, name);
    }
}

void setAccessibleDescription(HWND control, std::string_view description)
{
    annotate(control, PROPID_ACC_DESCRIPTION, description);
}

void clearAccessibleText(HWND control)
{
    if (control == nullptr) {
        return;
    }
    if (IAccPropServices* service = annotationService()) {
        const MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
        service->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties,
                                static_cast<int>(std::size(properties)));
        service->Release();
    }
}

void annotateControls(HWND dialog, const resources::DialogTemplate& dialogTemplate)
{
    for (const resources::ControlTemplate& control : dialogTemplate.controls) {
        if (control.accessibleText.empty() || control.id == resources::kUnaddressed) {
            continue;
        }
        // A static field's name is the text it shows, the value a screen
        // reader must read out; what the value is goes beside it. Every
        // other control is called by its accessible text.
        HWND window = GetDlgItem(dialog, control.id);
        if (control.kind == resources::ControlKind::Static) {
            setAccessibleDescription(window, control.accessibleText);
        } else {
            setAccessibleName(window, control.accessibleText);
        }
    }
}

void clearControlAnnotations(HWND dialog, const resources::DialogTemplate& dialogTemplate)
{
    for (const resources::ControlTemplate& control : dialogTemplate.controls) {
        if (!control.accessibleText.empty() && control.id != resources::kUnaddressed) {
            clearAccessibleText(GetDlgItem(dialog, control.id));
        }
    }
}

}  // namespace tavlo::platform::win32
