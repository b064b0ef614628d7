#include "program_editor.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "cp932.h"

EM_JS(char16_t*, tavlo_editor_text, (int window, int* units), {
    const text = Module.tavloUi.windows.get(window).editor.value;
    const at = _malloc(text.length * 2 + 2);
    stringToUTF16(text, at, text.length * 2 + 2);
    HEAP32[units >> 2] = text.length;
    return at;
});
EM_JS(void, tavlo_editor_set_text, (int window, const char16_t* text, int units), {
    const editor = Module.tavloUi.windows.get(window).editor;
    editor.value = UTF16ToString(text, units * 2);
    editor.scrollTop = 0;
});

namespace tavlo::platform::web {

ProgramEditor::ProgramEditor(int window, int byteLimit) : window_(window), byteLimit_(byteLimit) {}

std::string ProgramEditor::bytes() const
{
    int units = 0;
    const std::unique_ptr<char16_t, decltype(&std::free)> text(tavlo_editor_text(window_, &units), &std::free);
    return cp932::encode(std::u16string_view(text.get(), static_cast<std::size_t>(units)));
}

void ProgramEditor::setBytes(std::string_view bytes)
{
    const std::u16string text = cp932::decode(bytes);
    tavlo_editor_set_text(window_, text.data(), static_cast<int>(text.size()));
}

bool ProgramEditor::handleEdit(const Event&) { return false; }

}  // namespace tavlo::platform::web
