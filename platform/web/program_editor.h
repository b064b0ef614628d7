// The editor of the main window. Private to the web backend.
#pragma once

#include <string>
#include <string_view>

#include "event_pump.h"

namespace tavlo::platform::web {

class ProgramEditor {
public:
    ProgramEditor(int window, int byteLimit);

    std::string bytes() const;
    void setBytes(std::string_view bytes);
    // Carries out an edit the page asked for; true when what the editor
    // shows may have moved.
    bool handleEdit(const Event& event);

private:
    int window_;
    [[maybe_unused]] int byteLimit_;
};

}  // namespace tavlo::platform::web
