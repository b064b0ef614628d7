// The tests' own input method (test_ime.cpp), the keyboard layout of this
// thread while it lives: Wine's null graphics driver has none, and without
// one no window has an input context. It is loaded from tavlo_test_ime.dll
// beside the test program, and leaves no layout behind in the prefix.
//
// A test works it as the system's input method framework would: the
// composition string set in the window's context, then the composition
// completed or cancelled, each a call the input method answers with the
// messages a real one sends.
#pragma once

#include <windows.h>
#include <imm.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>

namespace tavlo::win32test {

class TestInputMethod {
public:
    TestInputMethod()
    {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring dll(path);
        dll = dll.substr(0, dll.rfind(L'\\') + 1) + L"tavlo_test_ime.dll";
        layout_ = ImmInstallIMEW(dll.c_str(), L"Tavlo test input method");
        if (layout_ != nullptr) {
            previous_ = ActivateKeyboardLayout(layout_, 0);
        }
    }
    ~TestInputMethod()
    {
        if (layout_ == nullptr) {
            return;
        }
        ActivateKeyboardLayout(previous_, 0);
        UnloadKeyboardLayout(layout_);
        wchar_t key[64];
        swprintf(key, 64, L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\%08lX",
                 static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(layout_)));
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
    }
    TestInputMethod(const TestInputMethod&) = delete;
    TestInputMethod& operator=(const TestInputMethod&) = delete;

    bool active() const { return layout_ != nullptr && GetKeyboardLayout(0) == layout_; }

    // The learner's keys as far as the text being composed.
    static bool compose(HWND window, std::u16string_view text)
    {
        std::u16string copy(text);
        return withContext(window, [&copy](HIMC context) {
            return ImmSetCompositionStringW(context, SCS_SETSTR, copy.data(),
                                            static_cast<DWORD>(copy.size() * sizeof(char16_t)), nullptr, 0) != FALSE;
        });
    }
    // The key that ends the composition, committing it or throwing it away.
    static bool complete(HWND window) { return notify(window, CPS_COMPLETE); }
    static bool cancel(HWND window) { return notify(window, CPS_CANCEL); }
    // What the learner chose, composed and committed at once.
    static bool commit(HWND window, std::u16string_view text) { return compose(window, text) && complete(window); }

    // The text being composed, as the input method's window shows it.
    static std::u16string composition(HWND window)
    {
        std::u16string text;
        withContext(window, [&text](HIMC context) {
            const LONG size = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
            if (size > 0) {
                text.resize(static_cast<std::size_t>(size) / sizeof(char16_t));
                ImmGetCompositionStringW(context, GCS_COMPSTR, text.data(), static_cast<DWORD>(size));
            }
            return true;
        });
        return text;
    }

private:
    template <typename Work>
    static bool withContext(HWND window, Work work)
    {
        HIMC context = ImmGetContext(window);
        if (context == nullptr) {
            return false;
        }
        const bool done = work(context);
        ImmReleaseContext(window, context);
        return done;
    }

    static bool notify(HWND window, DWORD action)
    {
        return withContext(window,
                           [action](HIMC context) { return ImmNotifyIME(context, NI_COMPOSITIONSTR, action, 0) != FALSE; });
    }

    HKL layout_ = nullptr;
    HKL previous_ = nullptr;
};

}  // namespace tavlo::win32test
