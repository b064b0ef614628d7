// What screen readers are told the controls are. The names and descriptions
// go to the system's annotation service; Wine's (8.0) accepts none of them
// (every call answers E_NOTIMPL), so the tests put a recording service in
// its place, registered for this process under the system's class id, and
// check what the windows hand it. What the system's own accessible objects
// say is checked where Wine answers the same as Windows: a value field's
// name is the number it shows.
#include <windows.h>
#include <initguid.h>
#include <oleacc.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "dialogs.h"
#include "open_dialog.h"
#include "utf16.h"

namespace tavlo::win32test {
namespace {

namespace ids = resources::run_dialog;

std::string utf8Of(const wchar_t* text)
{
    return text != nullptr ? text::toUtf8(std::u16string(text, text + wcslen(text))) : std::string();
}

// What a control was annotated with: the property ("name" or
// "description") and the text. Only the controls' own accessible objects
// are expected, never a part or the frame around them.
struct Annotations {
    std::map<std::pair<HWND, std::string>, std::string> current;
    bool onlyClientObjects = true;
};

std::string propertyName(const MSAAPROPID& property)
{
    if (IsEqualGUID(property, PROPID_ACC_NAME)) {
        return "name";
    }
    return IsEqualGUID(property, PROPID_ACC_DESCRIPTION) ? "description" : "other";
}

// A COM object is freed through Release, never through a pointer to its
// interface, so an interface has no virtual destructor to inherit.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// Records what it is asked; everything but the HWND calls is refused.
class RecordingService final : public IAccPropServices {
public:
    explicit RecordingService(Annotations& annotations) : annotations_(annotations) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IAccPropServices)) {
            *object = static_cast<IAccPropServices*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives as long as the test that made it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE SetHwndPropStr(HWND hwnd, DWORD idObject, DWORD idChild, MSAAPROPID property,
                                             LPCWSTR text) override
    {
        note(idObject, idChild);
        annotations_.current[{hwnd, propertyName(property)}] = utf8Of(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ClearHwndProps(HWND hwnd, DWORD idObject, DWORD idChild, const MSAAPROPID* properties,
                                             int count) override
    {
        note(idObject, idChild);
        for (int i = 0; i < count; ++i) {
            annotations_.current.erase({hwnd, propertyName(properties[i])});
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                            AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                                AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                                 AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override
    {
        return E_NOTIMPL;
    }

private:
    void note(DWORD idObject, DWORD idChild)
    {
        if (idObject != static_cast<DWORD>(OBJID_CLIENT) || idChild != CHILDID_SELF) {
            annotations_.onlyClientObjects = false;
        }
    }

    Annotations& annotations_;
};

class RecordingFactory final : public IClassFactory {
public:
    explicit RecordingFactory(RecordingService& service) : service_(service) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        return outer != nullptr ? CLASS_E_NOAGGREGATION : service_.QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    RecordingService& service_;
};

#pragma GCC diagnostic pop

// The shell's window and dialogs, with the recording service in place of
// the system's for as long as the test runs.
class AccessibleNamesTest : public AppTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoRegisterClassObject(CLSID_AccPropServices, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &registration_),
                  S_OK);
        AppTest::SetUp();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        CoRevokeClassObject(registration_);
    }

    std::string annotation(HWND control, const std::string& property) const
    {
        const auto found = annotations_.current.find({control, property});
        return found != annotations_.current.end() ? found->second : "(none)";
    }

    Annotations annotations_;
    RecordingService service_{annotations_};
    RecordingFactory factory_{service_};
    DWORD registration_ = 0;
};

TEST_F(AccessibleNamesTest, EditorAndGutterAreNamedAndTheGutterDescribedByItsRowsUntilDestroyed)
{
    EXPECT_EQ(annotation(editor(), "name"), "プログラム");
    EXPECT_EQ(annotation(gutter(), "name"), "行番号");
    EXPECT_EQ(annotation(editor(), "description"), "(none)");
    // The rows follow the editor: after a scroll the description is the
    // gutter's new text.
    std::string program;
    for (int line = 0; line < 200; ++line) {
        program += "inc a\r\n";
    }
    shell_->window().setEditorBytes(program);
    SendMessageW(editor(), WM_VSCROLL, SB_PAGEDOWN, 0);
    ASSERT_NE(textOf(gutter()).substr(0, 4), "0000");
    EXPECT_EQ(annotation(gutter(), "description"), textOf(gutter()));

    shell_.reset();
    EXPECT_TRUE(annotations_.current.empty());
    EXPECT_TRUE(annotations_.onlyClientObjects);
}

class Idle final : public platform::DialogProcedure {
public:
    void command(platform::Dialog&, int) override {}
};

// Each value field keeps the number it shows as its name and is described
// by its label; the lists and the input box are named; the labels, the
// group box and the buttons keep what they show. All of it is taken back
// when the dialog is destroyed.
TEST_F(AccessibleNamesTest, DialogsGiveEachControlTheirTemplatesTextUntilDestroyed)
{
    using Seen = std::map<std::pair<int, std::string>, std::string>;
    const struct {
        const resources::DialogTemplate& dialogTemplate;
        Seen expected;
    } cases[] = {
        {resources::kProgramRun,
         {
             {{ids::kOutputList, "name"}, "出力BOX"},
             {{ids::kRegisterA, "description"}, "Aレジスタ"},
             {{ids::kRegisterR, "description"}, "Rレジスタ"},
             {{ids::kRegisterU, "description"}, "Uレジスタ"},
             {{ids::kCurrentLine, "description"}, "実行中の行番号"},
             {{ids::kLastResult, "description"}, "最後の計算の結果"},
             {{ids::kListing, "name"}, "プログラム"},
         }},
        {resources::kDataInput, {{{resources::input_dialog::kNumberBox, "name"}, "データ"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dialogTemplate.name));
        Seen seen;
        std::vector<HWND> controls;
        {
            Idle idle;
            platform::OpenDialog dialog(c.dialogTemplate, shell_->window().window(), idle);
            const HWND window = platform::hwndOf(dialog.window());
            for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
                controls.push_back(child);
                for (const char* property : {"name", "description"}) {
                    const std::string text = annotation(child, property);
                    if (text != "(none)") {
                        seen[{GetDlgCtrlID(child), property}] = text;
                    }
                }
            }
        }
        EXPECT_EQ(seen, c.expected);
        for (HWND control : controls) {
            EXPECT_EQ(annotation(control, "name"), "(none)");
            EXPECT_EQ(annotation(control, "description"), "(none)");
        }
    }
    EXPECT_TRUE(annotations_.onlyClientObjects);
}

// The system's own accessible object of a static control is named by its
// text, under Wine as under Windows: a value field's name is the number,
// which the annotated description then explains.
TEST_F(AppTest, AValueFieldIsNamedByTheNumberItShows)
{
    Idle idle;
    platform::OpenDialog dialog(resources::kProgramRun, shell_->window().window(), idle);
    const HWND field = GetDlgItem(platform::hwndOf(dialog.window()), ids::kRegisterA);
    SetWindowTextW(field, L"-2147483648");
    IAccessible* accessible = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(field, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&accessible)),
              S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
    EXPECT_EQ(utf8Of(name), "-2147483648");
    SysFreeString(name);
    accessible->Release();
}

}  // namespace
}  // namespace tavlo::win32test
