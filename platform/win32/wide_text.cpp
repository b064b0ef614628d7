/*
 * Turns the interface's byte strings into UTF-16 for the W functions and back; the shared codecs
 * do the decoding, and wideOf only copies code units between string types.
 */
#include "wide_text.h"

#include <vector>

#include "cp932.h"
#include "utf16.h"

namespace tavlo::platform {

namespace {

// wchar_t is UTF-16 on Windows, so the two string types share their units.
std::wstring wideOf(const std::u16string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::wstring wideFromUtf8(std::string_view utf8)
{
    const std::optional<std::u16string> text = text::toUtf16(utf8);
    return text ? wideOf(*text) : std::wstring();
}

std::string utf8FromWide(std::wstring_view wide)
{
    return text::toUtf8(std::u16string(wide.begin(), wide.end()));
}

std::wstring wideFromProgramBytes(std::string_view programBytes) { return wideOf(cp932::decode(programBytes)); }

std::string windowTextUtf8(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) {
        return {};
    }
    // The length leaves out the terminating null, which GetWindowTextW needs room for: 5
    // characters take 6 units.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    const int copied = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    // The reported length can exceed the real one, so the copied count sets the end.
    return utf8FromWide(std::wstring_view(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0)));
}

}  // namespace tavlo::platform
