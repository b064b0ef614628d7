// A dialog template of the project as the system's dialog manager reads it:
// a DLGTEMPLATE followed by one DLGITEMTEMPLATE for each control, in memory.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "templates.h"

namespace tavlo::platform {

class DialogTemplateBytes {
public:
    explicit DialogTemplateBytes(const resources::DialogTemplate& dialogTemplate);

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    // The template is a sequence of WORDs with each control's part starting
    // on a DWORD boundary; the vector's storage is aligned for far more.
    std::vector<std::uint16_t> words_;
};

}  // namespace tavlo::platform
