// The texts of the interface (UTF-8, or code page 932 for program text) as
// the W functions of the system take them, and back.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tavlo::platform {

// Text the interface gives as UTF-8; text that is not UTF-8 becomes empty.
std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);
// Program text, every byte kept through the shared code page 932 codec.
std::wstring wideFromProgramBytes(std::string_view programBytes);

// A window's whole text.
std::string windowTextUtf8(HWND window);

}  // namespace tavlo::platform
