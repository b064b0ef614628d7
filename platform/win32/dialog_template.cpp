#include "dialog_template.h"

#include <string>

#include "drawn_list.h"
#include "startup.h"
#include "wide_text.h"
#include "zoom_scale.h"

namespace tavlo::platform {

namespace {

// The predefined window classes a template names by atom instead of by name.
constexpr std::uint16_t kButtonClass = 0x0080;
constexpr std::uint16_t kEditClass = 0x0081;
constexpr std::uint16_t kStaticClass = 0x0082;
constexpr std::uint16_t kListBoxClass = 0x0083;

std::uint16_t classAtom(resources::ControlKind kind)
{
    switch (kind) {
    case resources::ControlKind::PushButton:
    case resources::ControlKind::GroupBox:
        return kButtonClass;
    case resources::ControlKind::Edit:
        return kEditClass;
    case resources::ControlKind::ListBox:
        return kListBoxClass;
    case resources::ControlKind::Static:
        return kStaticClass;
    }
    return kStaticClass;
}

class Writer {
public:
    explicit Writer(std::vector<std::uint16_t>& words) : words_(words) {}

    void word(std::uint16_t value) { words_.push_back(value); }
    void dword(DWORD value)
    {
        word(static_cast<std::uint16_t>(value & 0xFFFFu));
        word(static_cast<std::uint16_t>(value >> 16));
    }
    void coordinate(int value) { word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
    void text(std::string_view utf8)
    {
        for (wchar_t c : wideFromUtf8(utf8)) {
            word(static_cast<std::uint16_t>(c));
        }
        word(0);
    }
    void alignToDword()
    {
        if (words_.size() % 2 != 0) {
            word(0);
        }
    }

private:
    std::vector<std::uint16_t>& words_;
};

// The window style a control of the template is created with.
DWORD controlStyle(const resources::ControlTemplate& control)
{
    DWORD style = WS_CHILD | WS_VISIBLE;
    if ((control.styles & resources::TabStop) != 0) {
        style |= WS_TABSTOP;
    }
    if ((control.styles & resources::Border) != 0) {
        style |= WS_BORDER;
    }
    switch (control.kind) {
    case resources::ControlKind::PushButton:
        style |= BS_PUSHBUTTON;
        break;
    case resources::ControlKind::GroupBox:
        style |= BS_GROUPBOX;
        break;
    case resources::ControlKind::Edit:
        // One line that scrolls sideways, so a long number is never cut.
        style |= ES_LEFT | ES_AUTOHSCROLL;
        break;
    case resources::ControlKind::ListBox:
        // Never LBS_SORT, whatever the template asks: every item goes to the
        // position it is inserted at. Every list notifies and scrolls, and
        // its height is never rounded to whole items. The backend keeps
        // and draws the items (drawn_list.h).
        style |= WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | win32::kDrawnListStyle;
        break;
    case resources::ControlKind::Static:
        // Labels and values show their text as given: an ampersand in a
        // value is no access key.
        style |= SS_LEFT | SS_NOPREFIX;
        break;
    }
    return style;
}

}  // namespace

DialogTemplateBytes::DialogTemplateBytes(const resources::DialogTemplate& dialogTemplate)
{
    Writer out(words_);
    DWORD style = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME;
    if (dialogTemplate.systemMenu) {
        style |= WS_SYSMENU;
    }
    out.dword(style);
    out.dword(0);
    out.word(static_cast<std::uint16_t>(dialogTemplate.controls.size()));
    out.coordinate(0);
    out.coordinate(0);
    out.coordinate(dialogTemplate.width);
    out.coordinate(dialogTemplate.height);
    // No menu, the dialog manager's own window class.
    out.word(0);
    out.word(0);
    out.text(dialogTemplate.caption);
    // The dialog's units follow its font, so the whole dialog grows with it.
    out.word(static_cast<std::uint16_t>(zoomed(dialogTemplate.fontPointSize, win32::zoomPercent())));
    out.text(dialogTemplate.fontFace);

    for (const resources::ControlTemplate& control : dialogTemplate.controls) {
        out.alignToDword();
        out.dword(controlStyle(control));
        out.dword(0);
        out.coordinate(control.rect.x);
        out.coordinate(control.rect.y);
        out.coordinate(control.rect.width);
        out.coordinate(control.rect.height);
        // kUnaddressed (-1) becomes 0xFFFF, the id of controls nobody asks for.
        out.word(static_cast<std::uint16_t>(control.id));
        out.word(0xFFFF);
        out.word(classAtom(control.kind));
        out.text(control.text);
        // No creation data.
        out.word(0);
    }
}

}  // namespace tavlo::platform
