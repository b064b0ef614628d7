#include "dialog_layout.h"

#include <algorithm>

namespace tavlo::platform {

namespace {

int right(const PixelRect& r) { return r.x + r.width; }
int bottom(const PixelRect& r) { return r.y + r.height; }

bool sharesRows(const PixelRect& a, const PixelRect& b) { return a.y < bottom(b) && b.y < bottom(a); }

bool encloses(const PixelRect& outer, const PixelRect& inner)
{
    return outer.x <= inner.x && outer.y <= inner.y && right(inner) <= right(outer) && bottom(inner) <= bottom(outer);
}

// How far right the control's text may reach: up to the nearest control
// beside it, the frame around it or the dialog's edge, less the gap.
int reach(std::span<const LaidControl> controls, const LaidControl& c, int dialogWidth, int gap)
{
    int limit = dialogWidth;
    for (const LaidControl& other : controls) {
        if (&other == &c) {
            continue;
        }
        if (other.frame && encloses(other.rect, c.rect)) {
            limit = std::min(limit, right(other.rect));
        } else if (!other.frame && other.rect.x >= right(c.rect) && sharesRows(other.rect, c.rect)) {
            limit = std::min(limit, other.rect.x);
        }
    }
    return limit - gap;
}

// Lets a column of `width` pixels into the dialog at `column`.
void insertColumn(std::span<LaidControl> controls, const LaidControl& grown, int column, int width)
{
    for (LaidControl& other : controls) {
        if (&other == &grown) {
            continue;
        }
        if (other.rect.x >= column) {
            other.rect.x += width;
        } else if (right(other.rect) > column) {
            other.rect.width += width;
        }
    }
}

}  // namespace

int makeRoomForTexts(std::span<LaidControl> controls, int dialogWidth, int gap)
{
    // One pass settles every control: a column let in for one only moves or
    // widens the others, and never takes room away from a text.
    for (LaidControl& c : controls) {
        if (c.neededWidth <= c.rect.width) {
            continue;
        }
        const int missing = c.rect.x + c.neededWidth - reach(controls, c, dialogWidth, gap);
        if (missing > 0) {
            insertColumn(controls, c, right(c.rect), missing);
            dialogWidth += missing;
        }
        c.rect.width = c.neededWidth;
    }
    return dialogWidth;
}

int widthToHold(std::span<const LaidControl> controls, int dialogWidth)
{
    int width = dialogWidth;
    for (const LaidControl& c : controls) {
        width = std::max(width, right(c.rect));
    }
    return width;
}

int heightToHold(std::span<const LaidControl> controls, int dialogHeight)
{
    int height = dialogHeight;
    for (const LaidControl& c : controls) {
        height = std::max(height, bottom(c.rect));
    }
    return height;
}

}  // namespace tavlo::platform
