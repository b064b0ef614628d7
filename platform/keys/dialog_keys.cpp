/*
 * Works out what a key or a disabled control leads to from the arguments alone: nothing here keeps
 * state or touches a window, so the caller has to apply the number it gets back.
 */
#include "dialog_keys.h"

#include <algorithm>
#include <cstddef>

namespace tavlo::platform {

int commandForKey(DialogKey key)
{
    return key == DialogKey::Enter ? resources::kOkCommand : resources::kCancelCommand;
}

int listTopAfterKey(ListKey key, int top, int shown, int count)
{
    // At least 1, so the page keys still move a list too low to show one whole item.
    const int page = std::max(shown, 1);
    // With 10 items and 4 shown the last top is 6; a list that fits whole gets 0.
    const int last = std::max(count - page, 0);
    int next = top;
    switch (key) {
    case ListKey::Up:
        next = top - 1;
        break;
    case ListKey::Down:
        next = top + 1;
        break;
    case ListKey::PageUp:
        next = top - page;
        break;
    case ListKey::PageDown:
        next = top + page;
        break;
    case ListKey::Home:
        next = 0;
        break;
    case ListKey::End:
        next = last;
        break;
    }
    // PageDown from 5 in that list gives 9, cut back to 6.
    return std::clamp(next, 0, last);
}

namespace {

bool isTabStop(const resources::ControlTemplate& c)
{
    return (c.styles & resources::TabStop) != 0 && c.id != resources::kUnaddressed &&
           c.kind != resources::ControlKind::Static && c.kind != resources::ControlKind::GroupBox;
}

}  // namespace

int focusAfterDisabling(const resources::DialogTemplate& dialogTemplate, int disabledId,
                        const std::function<bool(int id)>& canFocus)
{
    const auto& controls = dialogTemplate.controls;
    const auto at = std::find_if(controls.begin(), controls.end(),
                                 [disabledId](const resources::ControlTemplate& c) { return c.id == disabledId; });
    // An id that is not found starts the search at the first control.
    const std::size_t start = at == controls.end() ? 0 : static_cast<std::size_t>(at - controls.begin()) + 1;
    for (std::size_t step = 0; step < controls.size(); ++step) {
        const resources::ControlTemplate& c = controls[(start + step) % controls.size()];
        // The last step comes round to the disabled control itself, which is passed over whatever
        // canFocus says.
        if (c.id != disabledId && isTabStop(c) && canFocus(c.id)) {
            return c.id;
        }
    }
    return resources::kUnaddressed;
}

}  // namespace tavlo::platform
