/*
 * Handles text dragged with the mouse in two ways that both report to a DropHandler. Drags that
 * come through OLE reach a COM drop target registered for a window, which checks the formats on
 * entry, picks an effect on each move and reads the data at the drop. Drags of the control's own
 * selection are followed from its mouse messages, with no OLE involved: a press inside the
 * selection is held back until it either moves far enough to be a drag or is released and replayed
 * as a click.
 */
#include "editor_drop.h"

#include <ole2.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace tavlo::platform::win32 {

namespace {

// What the drag holds: the editor's own bytes before plain text, as a paste
// takes them.
std::optional<editor::Carried> textOf(IDataObject* data)
{
    // Fetches one format and decodes it, nothing when the format is 0 (not registered) or the
    // source does not deliver it. The decoder copies the block's content, so the medium can be
    // released straight after.
    const auto read = [data](UINT format, auto decode) -> decltype(decode(nullptr)) {
        FORMATETC wanted{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (format == 0 || data->GetData(&wanted, &medium) != S_OK) {
            return std::nullopt;
        }
        auto decoded = medium.tymed == TYMED_HGLOBAL ? decode(medium.hGlobal) : std::nullopt;
        ReleaseStgMedium(&medium);
        return decoded;
    };
    if (std::optional<std::string> bytes = read(byteFormat(), bytesOfBlock)) {
        return editor::Carried{std::move(bytes), {}};
    }
    if (std::optional<std::u16string> text = read(CF_UNICODETEXT, textOfBlock)) {
        return editor::Carried{std::nullopt, std::move(*text)};
    }
    return std::nullopt;
}

bool holdsText(IDataObject* data)
{
    FORMATETC plain{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC exact{static_cast<CLIPFORMAT>(byteFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // QueryGetData only asks whether the format is on offer; no data is transferred while the drag
    // is still moving.
    return data->QueryGetData(&plain) == S_OK || (exact.cfFormat != 0 && data->QueryGetData(&exact) == S_OK);
}

// The system's rule for the effect of a drop: a copy with Ctrl held, else
// a move where the source allows one.
DWORD effectOf(DWORD keys, DWORD allowed)
{
    // With copy and move both allowed, Ctrl gives a copy and no Ctrl a move. A source that allows
    // only copying gets a copy either way, and one that allows neither gets 0, which is
    // DROPEFFECT_NONE.
    if ((keys & MK_CONTROL) != 0 && (allowed & DROPEFFECT_COPY) != 0) {
        return DROPEFFECT_COPY;
    }
    if ((allowed & DROPEFFECT_MOVE) != 0) {
        return DROPEFFECT_MOVE;
    }
    return allowed & DROPEFFECT_COPY;
}

// COM objects are deleted by their own Release, never through the
// interface, which declares no destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class DropTarget final : public IDropTarget {
public:
    DropTarget(HWND window, DropHandler& handler) : window_(window), handler_(handler) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDropTarget) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override
    {
        // DragOver is not given the data object, so the answer is kept for the moves that follow.
        holdsText_ = data != nullptr && holdsText(data);
        return DragOver(keys, point, effect);
    }
    // On entry `*effect` holds the effects the source allows, on return the one chosen.
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override
    {
        *effect = holdsText_ ? effectOf(keys, *effect) : DROPEFFECT_NONE;
        if (*effect != DROPEFFECT_NONE) {
            handler_.over(clientPoint(point));
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        handler_.left();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override
    {
        const std::optional<editor::Carried> text = data != nullptr ? textOf(data) : std::nullopt;
        // The effect reported back is what the source acts on: a drop the handler turns down must
        // answer none, or the source of a move could delete its text.
        const DWORD wanted = text ? effectOf(keys, *effect) : DROPEFFECT_NONE;
        *effect = wanted != DROPEFFECT_NONE && handler_.dropped(clientPoint(point), *text) ? wanted : DROPEFFECT_NONE;
        // The source may offer a format and then fail to deliver it; the handler has perhaps been
        // told of the drag already, so it hears that it is over.
        if (!text) {
            handler_.left();
        }
        return S_OK;
    }

private:
    POINT clientPoint(POINTL screen) const
    {
        POINT point{screen.x, screen.y};
        ScreenToClient(window_, &point);
        return point;
    }

    HWND window_;
    DropHandler& handler_;
    // The first reference is the creator's, given up in acceptDrops.
    ULONG references_ = 1;
    bool holdsText_ = false;
};
#pragma GCC diagnostic pop

// The halves are signed: with the mouse captured, a point left of or above the control is
// negative, as 0xFFFB is -5.
POINT pointOf(LPARAM point) { return {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))}; }

}  // namespace

DWORD controlPositionAt(HWND control, POINT point)
{
    RECT client{};
    GetClientRect(control, &client);
    // An edit control has no character position for a point outside its client area, so the point
    // is moved to the nearest pixel inside. The inner max keeps the upper bound from falling below
    // 0 when the area is empty.
    const auto x = std::clamp<LONG>(point.x, 0, std::max<LONG>(client.right - 1, 0));
    const auto y = std::clamp<LONG>(point.y, 0, std::max<LONG>(client.bottom - 1, 0));
    // The low word is the character's index, the high word its line.
    return LOWORD(SendMessageW(control, EM_CHARFROMPOS, 0, MAKELPARAM(x, y)));
}

// Answers true when the message is used up and the control must not see it. `press_` is set from a
// held-back press until its release, Escape or the loss of the capture.
bool SelectionDrag::handle(HWND control, UINT message, WPARAM wParam, LPARAM lParam, DropHandler& handler)
{
    // The replayed click below comes through here again and has to reach the control.
    if (replaying_) {
        return false;
    }
    switch (message) {
    case WM_LBUTTONDOWN: {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        if (start == end || (wParam & MK_SHIFT) != 0) {
            return false;
        }
        const DWORD at = controlPositionAt(control, pointOf(lParam));
        // Both ends count as inside: with 3 to 7 selected, a press at 3 or 7 may start a drag, one
        // at 8 is an ordinary click.
        if (at < std::min(start, end) || at > std::max(start, end)) {
            return false;
        }
        press_ = Press{wParam, lParam, false};
        // The control does not see this press, so the focus it would have taken is set here; the
        // capture brings in moves and the release from outside it.
        SetFocus(control);
        SetCapture(control);
        return true;
    }
    case WM_MOUSEMOVE:
        if (!press_) {
            return false;
        }
        if (!press_->moving) {
            const int dx = static_cast<short>(LOWORD(lParam)) - static_cast<short>(LOWORD(press_->at));
            const int dy = static_cast<short>(HIWORD(lParam)) - static_cast<short>(HIWORD(press_->at));
            // Once past the threshold the press stays a drag, even if the mouse comes back. With a
            // threshold of 4, a distance of 4 is still a click and 5 a drag.
            press_->moving = std::abs(dx) > GetSystemMetrics(SM_CXDRAG) || std::abs(dy) > GetSystemMetrics(SM_CYDRAG);
        }
        if (press_->moving) {
            handler.over(pointOf(lParam));
        }
        return true;
    case WM_LBUTTONUP: {
        if (!press_) {
            return false;
        }
        const Press press = *press_;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with the press
        // still set, that would end the drag as abandoned.
        press_.reset();
        ReleaseCapture();
        if (press.moving) {
            handler.moved(pointOf(lParam), (wParam & MK_CONTROL) != 0);
        } else {
            // It never became a drag, so the control now gets the whole click, with the press at
            // its first place, and treats the selection as for any click.
            replaying_ = true;
            SendMessageW(control, WM_LBUTTONDOWN, press.keys, press.at);
            SendMessageW(control, WM_LBUTTONUP, wParam, lParam);
            replaying_ = false;
        }
        return true;
    }
    case WM_KEYDOWN:
        if (!press_ || wParam != VK_ESCAPE) {
            return false;
        }
        // Ends the press before the capture goes, for the same reason as on release.
        end(handler);
        ReleaseCapture();
        return true;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so no release will come. The control still gets the
        // message.
        if (press_ && reinterpret_cast<HWND>(lParam) != control) {
            end(handler);
        }
        return false;
    default:
        return false;
    }
}

// Needs a press under way. The handler is told only if it had become a drag, since before that it
// heard nothing.
void SelectionDrag::end(DropHandler& handler)
{
    const bool moving = press_->moving;
    press_.reset();
    if (moving) {
        handler.left();
    }
}

// The thread must have called OleInitialize, or registering fails. The handler is held by
// reference and must outlive the registration.
bool acceptDrops(HWND window, DropHandler& handler)
{
    auto* target = new DropTarget(window, handler);
    const bool registered = RegisterDragDrop(window, target) == S_OK;
    // The system keeps its own reference while the target is registered.
    target->Release();
    return registered;
}

// Makes the system let go of its reference, normally the last one, which deletes the target.
void revokeDrops(HWND window) { RevokeDragDrop(window); }

}  // namespace tavlo::platform::win32
