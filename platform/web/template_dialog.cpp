// Building a dialog from its template: the page is told where every control
// goes, in pixels from the template's dialog units and the shipped font's
// base units, widened where a text would not fit, as the desktop backends do.
#include "template_dialog.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "dialog_keys.h"
#include "dialog_layout.h"
#include "dialog_units.h"
#include "dom.h"

namespace tavlo::platform {
namespace {

using resources::ControlKind;
using resources::ControlTemplate;

std::map<int, TemplateDialog*>& openDialogs()
{
    static std::map<int, TemplateDialog*> all;
    return all;
}

BaseUnits measuredBaseUnits() { return baseUnitsFrom(web::dom::textWidth(kBaseUnitLetters), web::dom::fontHeight()); }

// The width a label needs to show its text, and the widest text the template
// says it will be given, whole.
int neededWidth(const ControlTemplate& c)
{
    return std::max(web::dom::textWidth(c.text), web::dom::textWidth(c.widestText)) + 1;
}

// The keyboard focus starts in the first edit box, where a user expects to
// type, and otherwise on the first control the Tab key reaches.
int firstFocus(const resources::DialogTemplate& t)
{
    for (const ControlTemplate& c : t.controls) {
        if (c.kind == ControlKind::Edit) {
            return c.id;
        }
    }
    for (const ControlTemplate& c : t.controls) {
        if ((c.styles & resources::TabStop) != 0 && c.kind != ControlKind::Static && c.kind != ControlKind::GroupBox) {
            return c.id;
        }
    }
    return resources::kUnaddressed;
}

}  // namespace

TemplateDialog::TemplateDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner,
                               DialogProcedure& procedure)
    : template_(dialogTemplate), owner_(owner), procedure_(procedure)
{
    native_.id = web::addWindow(*this);
    openDialogs()[native_.id] = this;
    build();
}

TemplateDialog::~TemplateDialog()
{
    web::dom::closeWindow(native_.id);
    openDialogs().erase(native_.id);
    web::removeWindow(native_.id);
}

void TemplateDialog::build()
{
    const BaseUnits base = measuredBaseUnits();
    const PixelRect size = toPixels({0, 0, template_.width, template_.height}, base);
    std::vector<LaidControl> layout;
    layout.reserve(template_.controls.size());
    for (const ControlTemplate& c : template_.controls) {
        LaidControl laid{toPixels(c.rect, base)};
        if (c.kind == ControlKind::Static) {
            laid.neededWidth = neededWidth(c);
        }
        laid.frame = c.kind == ControlKind::GroupBox;
        layout.push_back(laid);
        if (c.id != resources::kUnaddressed) {
            controls_[c.id] = &c;
        }
    }
    // Two dialog units keep a text off its neighbour and off a frame's line.
    const int gap = toPixels({0, 0, 2, 0}, base).width;
    const int width = widthToHold(layout, makeRoomForTexts(layout, size.width, gap));
    web::dom::createDialog(native_.id, windowIdOf(owner_), template_.caption, template_.systemMenu, width,
                           heightToHold(layout, size.height));
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const ControlTemplate& c = template_.controls[i];
        const PixelRect& r = layout[i].rect;
        // A label's accessible name is the text it shows, the value a screen
        // reader must read out; what the value is goes beside it.
        const bool label = c.kind == ControlKind::Static;
        web::dom::addControl(native_.id, c.id, static_cast<int>(c.kind), c.text, r.x, r.y, r.width, r.height,
                             (c.styles & resources::TabStop) != 0, (c.styles & resources::Border) != 0,
                             label ? std::string_view() : c.accessibleText,
                             label ? c.accessibleText : std::string_view());
    }
}

const resources::ControlTemplate* TemplateDialog::control(int id) const
{
    const auto found = controls_.find(id);
    return found != controls_.end() ? found->second : nullptr;
}

void TemplateDialog::show()
{
    if (!shown_) {
        shown_ = true;
        web::dom::showWindow(native_.id, firstFocus(template_));
    }
}

void TemplateDialog::sendCommand(int id) { procedure_.command(handle_, id); }

void TemplateDialog::endWith(int result)
{
    ended_ = true;
    result_ = result;
}

int TemplateDialog::exec()
{
    show();
    web::pumpUntil([this] { return ended_; });
    return result_;
}

void TemplateDialog::handle(const web::Event& event)
{
    // A dialog that has ended hears nothing more, as a destroyed one would.
    if (ended_) {
        return;
    }
    if (event.kind == web::EventKind::Command) {
        sendCommand(event.id);
    } else if (event.kind == web::EventKind::DialogKey) {
        pressKey(event.id, static_cast<web::KeyCode>(event.a));
    }
}

void TemplateDialog::pressKey(int id, web::KeyCode key)
{
    using web::KeyCode;
    if (key == KeyCode::Enter || key == KeyCode::Escape) {
        sendCommand(commandForKey(key == KeyCode::Enter ? DialogKey::Enter : DialogKey::Escape));
        return;
    }
    const resources::ControlTemplate* c = control(id);
    if (c == nullptr || c->kind != ControlKind::ListBox) {
        return;
    }
    constexpr ListKey kListKeys[] = {ListKey::Up, ListKey::Down, ListKey::PageUp,
                                     ListKey::PageDown, ListKey::Home, ListKey::End};
    const auto which = static_cast<int>(key) - static_cast<int>(KeyCode::Up);
    if (which < 0 || which >= static_cast<int>(std::size(kListKeys))) {
        return;
    }
    const web::dom::ListView view = web::dom::listView(native_.id, id);
    web::dom::listScrollTo(native_.id, id,
                           listTopAfterKey(kListKeys[which], view.top, view.shown, web::dom::listCount(native_.id, id)));
}

void TemplateDialog::passFocusFrom(int id)
{
    const int next = focusAfterDisabling(template_, id, [this](int other) { return web::dom::enabled(native_.id, other); });
    web::dom::focus(native_.id, next);
}

TemplateDialog* dialogOf(WindowRef window)
{
    const auto found = openDialogs().find(windowIdOf(window));
    return found != openDialogs().end() ? found->second : nullptr;
}

}  // namespace tavlo::platform
