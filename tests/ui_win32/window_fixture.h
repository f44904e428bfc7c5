#pragma once

// The real Win32 window for the tests: TForm1 shown on the test's display, its settings file in a temporary
// folder, the error box replaced by a recorder, and a hook that runs a test's code from inside the window's
// message handling (that is, in the middle of a run, when the run hands its messages to the window).

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <iterator>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"
#include "unit_main.h"
#include "unit_main_design.h"
#include "win32_text.h"

struct TShownError {
    std::wstring Caption;
    std::wstring Text;
};

class TWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TForm1::ErrorDisplay = [this](HWND, const std::wstring& caption, const std::wstring& text) {
            errors_.push_back({caption, text});
        };
        form_ = std::make_unique<TForm1>(SettingsPath());
        form_->Show(SW_SHOWNORMAL);
        SetForegroundWindow(form_->Handle());
        form_->ProcessMessages();
        ASSERT_EQ(GetActiveWindow(), form_->Handle()) << "the window did not become active";
    }

    void TearDown() override {
        form_.reset();
        if (hook_) {
            DestroyWindow(hook_);
        }
        TForm1::ErrorDisplay = &TForm1::ShowMessageBox;
        MSG message; // a quit message from a window that closed, and whatever else is left
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    std::string SettingsPath() const { return folder_ / "Comparison_Gen.ini"; }

    HWND Control(std::string_view name) const {
        const HWND control = form_->ControlHandle(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // The design name of a control window, "" when it is none of the window's controls.
    std::string NameOf(HWND control) const {
        for (const TDesignedControl& row : DesignedControls()) {
            if (form_->ControlHandle(row.Name) == control) {
                return std::string(row.Name);
            }
        }
        return {};
    }

    // The focused control's name; a drop-down box's name while its edit field has the focus.
    std::string FocusName() const {
        const HWND focus = GetFocus();
        const std::string name = NameOf(focus);
        return name.empty() && focus ? NameOf(GetParent(focus)) : name;
    }

    // Runs `action` when the window next handles its messages: during a run, from its first handing over.
    void DuringNextMessages(std::function<void()> action) {
        if (!hook_) {
            WNDCLASSW hookClass{};
            hookClass.lpfnWndProc = HookProc;
            hookClass.hInstance = GetModuleHandleW(nullptr);
            hookClass.lpszClassName = L"CgTestHook";
            RegisterClassW(&hookClass);
            hook_ = CreateWindowW(L"CgTestHook", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        }
        HookAction() = std::move(action);
        PostMessageW(hook_, WM_APP, 0, 0);
    }

    void Click(std::string_view name) { SendMessageW(Control(name), BM_CLICK, 0, 0); }

    // The clipboard's CF_TEXT bytes, or "<none>" when it holds no text.
    static std::string ClipboardBytes() {
        std::string bytes = "<none>";
        if (OpenClipboard(nullptr)) {
            if (const HANDLE data = GetClipboardData(CF_TEXT)) {
                if (const auto* text = static_cast<const char*>(GlobalLock(data))) {
                    bytes.assign(text, strnlen(text, GlobalSize(data)));
                    GlobalUnlock(data);
                }
            }
            CloseClipboard();
        }
        return bytes;
    }

    static void PutOnClipboard(const std::string& bytes) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
        auto* text = static_cast<char*>(GlobalLock(memory));
        std::copy(bytes.begin(), bytes.end(), text);
        text[bytes.size()] = '\0';
        GlobalUnlock(memory);
        SetClipboardData(CF_TEXT, memory);
        CloseClipboard();
    }

    static std::string WindowText(HWND control) {
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        return Latin1FromWide(text);
    }

    TTempFolder folder_;
    std::vector<TShownError> errors_;
    std::unique_ptr<TForm1> form_;

private:
    static std::function<void()>& HookAction() {
        static std::function<void()> action;
        return action;
    }
    static LRESULT CALLBACK HookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_APP && HookAction()) {
            std::exchange(HookAction(), nullptr)();
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND hook_ = nullptr;
};
