#include "text_room.h"

#include <algorithm>
#include <vector>

#include "dialog_layout.h"
#include "wide_text.h"

namespace tavlo::platform {

namespace {

// The dialog's controls in the order the dialog manager created them, which
// is the template's: each new one goes below the ones before it.
std::vector<HWND> controlsInOrder(HWND dialog)
{
    std::vector<HWND> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back(child);
    }
    return controls;
}

PixelRect rectInDialog(HWND dialog, HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int textWidth(HDC dc, std::string_view utf8)
{
    const std::wstring text = wideFromUtf8(utf8);
    SIZE size{};
    if (text.empty() || GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) == FALSE) {
        return 0;
    }
    return size.cx;
}

// A device context of the dialog with the dialog's font, which its controls
// draw their texts with, for as long as it lives.
class FontContext {
public:
    explicit FontContext(HWND dialog) : dialog_(dialog), dc_(GetDC(dialog))
    {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
        if (dc_ != nullptr && font != nullptr) {
            previous_ = SelectObject(dc_, font);
        }
    }
    ~FontContext()
    {
        if (previous_ != nullptr) {
            SelectObject(dc_, previous_);
        }
        if (dc_ != nullptr) {
            ReleaseDC(dialog_, dc_);
        }
    }
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;

    HDC get() const { return dc_; }

private:
    HWND dialog_;
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace

void makeRoomForTexts(HWND dialog, const resources::DialogTemplate& dialogTemplate)
{
    const std::vector<HWND> controls = controlsInOrder(dialog);
    if (controls.size() != dialogTemplate.controls.size()) {
        return;
    }
    std::vector<LaidControl> layout;
    layout.reserve(controls.size());
    {
        const FontContext font(dialog);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const resources::ControlTemplate& c = dialogTemplate.controls[i];
            LaidControl laid{rectInDialog(dialog, controls[i])};
            // A static breaks its text into lines where it is too narrow,
            // and the next line falls below its rectangle: its whole text
            // must fit on one line.
            if (c.kind == resources::ControlKind::Static) {
                laid.neededWidth = std::max(textWidth(font.get(), c.text), textWidth(font.get(), c.widestText));
            }
            laid.frame = c.kind == resources::ControlKind::GroupBox;
            layout.push_back(laid);
        }
    }

    // Two dialog units keep a text off its neighbour and off a frame's line,
    // in the dialog's own units as the dialog manager converts them.
    RECT gap{0, 0, 2, 0};
    MapDialogRect(dialog, &gap);
    RECT client{};
    GetClientRect(dialog, &client);
    const int width = platform::widthToHold(layout, platform::makeRoomForTexts(layout, client.right, gap.right));
    const int height = platform::heightToHold(layout, client.bottom);

    for (std::size_t i = 0; i < controls.size(); ++i) {
        const PixelRect& r = layout[i].rect;
        if (r != rectInDialog(dialog, controls[i])) {
            SetWindowPos(controls[i], nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (width != client.right || height != client.bottom) {
        RECT outer{};
        GetWindowRect(dialog, &outer);
        SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                     outer.bottom - outer.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace tavlo::platform
