// The dialogs as the Win32 backend lays them out in the fonts of the test
// prefix, which stand in for the Japanese ones the templates name: every
// text is drawn with real characters, shows whole in its control, the value
// fields show the widest number whole, and no control runs into another or
// out of its dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "dialog.h"
#include "dialog_boxes.h"
#include "dialogs.h"
#include "drawn_list.h"
#include "message_box.h"
#include "open_dialog.h"
#include "startup.h"
#include "wide_text.h"
#include "win32_window.h"

namespace tavlo::platform {
namespace {

using resources::ControlKind;
using resources::DialogTemplate;

class Idle final : public DialogProcedure {
public:
    void command(Dialog&, int) override {}
};

std::wstring classOf(HWND window)
{
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::wstring textOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string utf8(const std::wstring& text) { return utf8FromWide(text); }

RECT rectInDialog(HWND dialog, HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool encloses(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string shown(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

bool overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::vector<HWND> controlsOf(HWND dialog)
{
    std::vector<HWND> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back(child);
    }
    return controls;
}

// A device context with a control's font selected, as it draws its text.
class ControlFont {
public:
    explicit ControlFont(HWND control) : control_(control), dc_(GetDC(control))
    {
        previous_ = SelectObject(dc_, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    }
    ~ControlFont()
    {
        SelectObject(dc_, previous_);
        ReleaseDC(control_, dc_);
    }
    ControlFont(const ControlFont&) = delete;
    ControlFont& operator=(const ControlFont&) = delete;

    SIZE extent(const std::wstring& text) const
    {
        SIZE size{};
        GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }
    // The rectangle a static control's text takes when it is broken into
    // lines at `width`, as the control breaks it.
    RECT wrapped(const std::wstring& text, int width) const
    {
        RECT r{0, 0, width, 0};
        DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        return r;
    }

private:
    HWND control_;
    HDC dc_;
    HGDIOBJ previous_;
};

// Every text a control shows fits inside it: a static's on its lines within
// its rectangle, a button's caption inside the button's frame, a group box's
// caption along its top line.
void expectTextsFit(HWND dialog)
{
    for (HWND control : controlsOf(dialog)) {
        const std::wstring text = textOf(control);
        if (text.empty()) {
            continue;
        }
        RECT client{};
        GetClientRect(control, &client);
        const ControlFont font(control);
        const std::wstring kind = classOf(control);
        const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        if (kind == L"Static") {
            const RECT needed = font.wrapped(text, client.right);
            EXPECT_LE(needed.right, client.right) << utf8(text);
            EXPECT_LE(needed.bottom, client.bottom) << utf8(text) << " breaks into more lines than fit";
        } else if (kind == L"Button" && (style & BS_TYPEMASK) == BS_GROUPBOX) {
            // The caption stands inside the frame's corners.
            const SIZE size = font.extent(text);
            EXPECT_LE(size.cx + 2 * size.cy, client.right) << utf8(text);
        } else if (kind == L"Button") {
            // The caption keeps clear of the button's raised edge and its
            // focus rectangle.
            const SIZE size = font.extent(text);
            EXPECT_LE(size.cx + 4 * GetSystemMetrics(SM_CXEDGE), client.right) << utf8(text);
            EXPECT_LE(size.cy + 4 * GetSystemMetrics(SM_CYEDGE), client.bottom) << utf8(text);
        }
    }
}

// No two controls overlap, except a group box around those it frames, which
// encloses each of them whole; all stand inside the dialog.
void expectNoOverlaps(HWND dialog)
{
    RECT client{};
    GetClientRect(dialog, &client);
    const std::vector<HWND> controls = controlsOf(dialog);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const RECT a = rectInDialog(dialog, controls[i]);
        EXPECT_TRUE(encloses(client, a)) << utf8(textOf(controls[i])) << " " << shown(a) << " leaves the dialog " << shown(client);
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const RECT b = rectInDialog(dialog, controls[j]);
            if (!overlap(a, b)) {
                continue;
            }
            const auto isFrame = [](HWND w) {
                return classOf(w) == L"Button" &&
                       (static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)) & BS_TYPEMASK) == BS_GROUPBOX;
            };
            const bool framed = (isFrame(controls[i]) && encloses(a, b)) || (isFrame(controls[j]) && encloses(b, a));
            EXPECT_TRUE(framed) << utf8(textOf(controls[i])) << " overlaps " << utf8(textOf(controls[j]))
                                << " (controls " << i << " and " << j << ": " << shown(a) << " and " << shown(b) << ")";
        }
    }
}

// Each dialog at the normal size and in the projector view's larger ones.
class Look : public ::testing::TestWithParam<std::tuple<const DialogTemplate*, int>> {
protected:
    void SetUp() override { win32::setZoomPercent(std::get<1>(GetParam())); }
    void TearDown() override { win32::setZoomPercent(100); }
};

TEST_P(Look, TextsAndCaptionShowWholeAndControlsKeepApartWithTheWidestNumberInEveryValueField)
{
    const DialogTemplate& dialogTemplate = *std::get<0>(GetParam());
    Idle idle;
    OpenDialog open(dialogTemplate, WindowRef(), idle);
    const HWND dialog = hwndOf(open.window());
    ASSERT_NE(dialog, nullptr);
    for (const resources::ControlTemplate& c : dialogTemplate.controls) {
        if (!c.widestText.empty()) {
            SetDlgItemTextW(dialog, c.id, wideFromUtf8(c.widestText).c_str());
        }
    }
    open.show();
    expectTextsFit(dialog);
    expectNoOverlaps(dialog);
    // The caption shows whole beside the close box, where there is one.
    RECT outer{};
    GetWindowRect(dialog, &outer);
    const int closeBox = dialogTemplate.systemMenu ? GetSystemMetrics(SM_CXSIZE) : 0;
    EXPECT_LE(win32test::captionTextWidth(dialog) + closeBox + 2 * GetSystemMetrics(SM_CXDLGFRAME), outer.right - outer.left);
    // The dialog's units follow its font: the whole dialog grows with it,
    // as the font does (within a tenth, for the rounding of its size).
    const int zoom = std::get<1>(GetParam());
    if (zoom != 100) {
        win32::setZoomPercent(100);
        OpenDialog normal(dialogTemplate, WindowRef(), idle);
        RECT normalClient{};
        GetClientRect(hwndOf(normal.window()), &normalClient);
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_GE(client.right * 10, normalClient.right * zoom / 100 * 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Look,
                         ::testing::Combine(::testing::Values(&resources::kProgramRun, &resources::kDataInput),
                                            ::testing::Values(100, 200, 300)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param)->name.substr(4)) + "_" +
                                    std::to_string(std::get<1>(param.param));
                         });

// The list's client area as the list draws it, into a bitmap of 32-bit
// pixels, row by row from the top.
std::vector<COLORREF> printedClient(HWND list, int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    std::vector<COLORREF> pixels;
    const auto* bgrx = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) {
        const std::uint32_t p = bgrx[i];
        pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// The listing draws its rows as the system's list box does: as high as the
// font's characters, the text in the window's colours, the selected row in
// the selection's colours across the whole row, and a changed item with its
// new text, which the list also gives to whoever reads it as a string.
TEST(Listing, DrawsItsRowsAndTheSelectionInTheSystemColoursAndReadsAsStrings)
{
    Idle idle;
    OpenDialog open(resources::kProgramRun, WindowRef(), idle);
    const HWND dialog = hwndOf(open.window());
    ASSERT_NE(dialog, nullptr);
    const HWND list = GetDlgItem(dialog, resources::run_dialog::kListing);
    ASSERT_NE(list, nullptr);
    open.show();
    for (const wchar_t* item : {L"0000 inc a", L"0001 stra 0003", L"0002 jmp 0000", L"0003 0"}) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    win32::setListItemText(list, 3, L"0003 17");

    HDC measuring = GetDC(list);
    HGDIOBJ oldFont = SelectObject(measuring, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(measuring, &metrics);
    SelectObject(measuring, oldFont);
    ReleaseDC(list, measuring);
    const auto rowHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(rowHeight, metrics.tmHeight);

    wchar_t text[32] = {};
    ASSERT_EQ(SendMessageW(list, LB_GETTEXTLEN, 3, 0), 7);
    ASSERT_EQ(SendMessageW(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text)), 7);
    EXPECT_EQ(std::wstring(text), L"0003 17");
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 4, 0), LB_ERR);

    RECT client{};
    GetClientRect(list, &client);
    const int width = client.right;
    const int height = client.bottom;
    ASSERT_GE(height, 4 * rowHeight);
    const std::vector<COLORREF> pixels = printedClient(list, width, height);
    // What colours one row shows, and the colour at its right end, where no
    // text reaches.
    const auto rowColours = [&](int row) {
        std::set<COLORREF> colours;
        for (int y = row * rowHeight; y < (row + 1) * rowHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                colours.insert(pixels[static_cast<std::size_t>(y * width + x)]);
            }
        }
        return colours;
    };
    const auto rowEnd = [&](int row) {
        return pixels[static_cast<std::size_t>((row * rowHeight + rowHeight / 2) * width + width - 2)];
    };
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    for (int row : {0, 2, 3}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rowEnd(row), window);
        EXPECT_EQ(rowColours(row).count(GetSysColor(COLOR_WINDOWTEXT)), 1U) << "the row shows no text";
        EXPECT_EQ(rowColours(row).count(highlight), 0U);
    }
    EXPECT_EQ(rowEnd(1), highlight);
    EXPECT_EQ(rowColours(1).count(GetSysColor(COLOR_HIGHLIGHTTEXT)), 1U) << "the selected row shows no text";
    EXPECT_EQ(pixels[static_cast<std::size_t>(rowHeight * width + 1)], highlight)
        << "the selection does not reach the row's left end";
    // The changed row is drawn with its new text: wider than the old "0",
    // so its text reaches further right.
    const auto textEnd = [&](int row) {
        int end = 0;
        for (int y = row * rowHeight; y < (row + 1) * rowHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                if (pixels[static_cast<std::size_t>(y * width + x)] != window) {
                    end = std::max(end, x);
                }
            }
        }
        return end;
    };
    const ControlFont font(list);
    EXPECT_GE(textEnd(3), font.extent(L"0003 1").cx);
}

// A picture of one character in a font: a 32 x 32 pixel monochrome bitmap.
std::vector<std::uint8_t> picture(HFONT font, wchar_t character)
{
    constexpr int kSide = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kSide, kSide, 1, 1, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, kSide, kSide};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 2, 2, &character, 1);
    // Monochrome rows are padded to 16 bits.
    std::vector<std::uint8_t> bits(kSide * kSide / 8);
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return bits;
}

// Each character is drawn as itself, not as the box a font draws for a
// character it lacks: the picture differs from that of a code point no font
// has.
void expectDrawnWhole(HFONT font, std::string_view utf8Text, const char* fontRole)
{
    const std::vector<std::uint8_t> missing = picture(font, L'\x0378');
    for (wchar_t c : wideFromUtf8(utf8Text)) {
        if (c <= 0x7F) {
            continue;
        }
        EXPECT_TRUE(picture(font, c) != missing) << "U+" << std::hex << static_cast<unsigned>(c) << " of \""
                                             << utf8Text << "\" in the " << fontRole << " font is drawn as a box";
    }
}

TEST(Fonts, EveryCharacterOfTheDialogsBoxesAndCaptionsIsDrawn)
{
    for (const DialogTemplate* dialogTemplate : {&resources::kProgramRun, &resources::kDataInput}) {
        Idle idle;
        OpenDialog open(*dialogTemplate, WindowRef(), idle);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(hwndOf(open.window()), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        for (const resources::ControlTemplate& c : dialogTemplate->controls) {
            expectDrawnWhole(font, c.text, "dialog");
        }
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_NE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0), FALSE);
    HFONT message = CreateFontIndirectW(&metrics.lfMessageFont);
    expectDrawnWhole(message, "エラーが発生しました。", "message box");
    DeleteObject(message);
    // The close box is a character of Marlett; without the font it shows as
    // a letter.
    LOGFONTW marlett{};
    marlett.lfCharSet = DEFAULT_CHARSET;
    wcscpy(marlett.lfFaceName, L"Marlett");
    HDC screen = GetDC(nullptr);
    bool found = false;
    EnumFontFamiliesExW(
        screen, &marlett,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM result) -> int {
            *reinterpret_cast<bool*>(result) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(found) << "no Marlett font for the caption buttons";
    HFONT caption = CreateFontIndirectW(&metrics.lfCaptionFont);
    expectDrawnWhole(caption, "プログラム実行 データを入力して下さい。プログラムが異常です。", "caption");
    DeleteObject(caption);
}


TEST(Fonts, TheDefaultFontHasTheDigitWidthOfTheJapaneseSystemFont)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, GetStockObject(SYSTEM_FONT));
    SIZE digits{};
    GetTextExtentPoint32W(screen, L"0000", 4, &digits);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(digits.cx, 4 * 8);
}

// What the driver below saw of the message box.
struct BoxSeen {
    bool found = false;
    int width = 0;
    int captionNeeds = 0;
};
BoxSeen boxSeen;
int boxWaits = 0;

TEST(ErrorBox, IsWideEnoughForItsCaptionBesideTheCloseBox)
{
    boxSeen = {};
    boxWaits = 0;
    // A thread timer fires inside the message box's modal loop: it looks at
    // the box once it is up and closes it (or, after two seconds, whatever
    // is there, so that the test ends).
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND box = FindWindowW(L"#32770", L"プログラムが異常です。");
        if (box != nullptr && IsWindowVisible(box) != FALSE && !boxSeen.found) {
            RECT r{};
            GetWindowRect(box, &r);
            boxSeen = {true, r.right - r.left,
                       win32test::captionTextWidth(box) + GetSystemMetrics(SM_CXSIZE) + 2 * GetSystemMetrics(SM_CXDLGFRAME)};
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        } else if (box != nullptr && ++boxWaits > 100) {
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    });
    showMessageBox(WindowRef(), "エラーが発生しました。", "プログラムが異常です。");
    KillTimer(nullptr, timer);
    ASSERT_TRUE(boxSeen.found);
    EXPECT_GE(boxSeen.width, boxSeen.captionNeeds);
}

}  // namespace
}  // namespace tavlo::platform
