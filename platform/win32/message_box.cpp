#include "message_box.h"

#include "wide_text.h"
#include "win32_window.h"

namespace tavlo::platform {

void showMessageBox(WindowRef owner, std::string_view text, std::string_view caption)
{
    MessageBoxW(hwndOf(owner), wideFromUtf8(text).c_str(), wideFromUtf8(caption).c_str(), MB_OK);
}

}  // namespace tavlo::platform
