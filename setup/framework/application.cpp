#include "setup/framework/application.h"

#include <commctrl.h>

#include "setup/framework/file_utils.h"
#include "setup/framework/seams.h"
#include "setup/framework/text_encoding.h"

namespace norix::setup::framework {

Application& App() {
    static Application application;
    return application;
}

void Application::Initialize() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&classes);
}

void Application::Run() {
    if (mainForm_) mainForm_->Show();
    while (!terminated_) {
        if (!HandleOneMessage()) break;
    }
    terminated_ = true;
    // Released while the message loop's windows still exist: the last form
    // created goes first.
    while (!forms_.empty()) forms_.pop_back();
    mainForm_ = nullptr;
    // The quit request has done its work; a later loop (a test's, say) must
    // not end at once on it.
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    terminated_ = false;
}

void Application::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    ::PostQuitMessage(0);
}

void Application::ProcessMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            terminated_ = true;
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

bool Application::HandleOneMessage() {
    MSG message;
    BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        if (got == 0) ::PostQuitMessage(static_cast<int>(message.wParam));
        return false;
    }
    Dispatch(message);
    return true;
}

void Application::Dispatch(MSG& message) {
    HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root && Control::FromHandle(root)) {
        // A button answers Enter only while it has the focus; there is no
        // default button, so the keyboard interface must not see that Enter.
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
            wchar_t className[16] = {};
            ::GetClassNameW(message.hwnd, className, sizeof className / sizeof className[0]);
            LONG_PTR kind = ::GetWindowLongPtrW(message.hwnd, GWL_STYLE) & BS_TYPEMASK;
            bool pushButton = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
            if (lstrcmpiW(className, L"Button") == 0 && pushButton) {
                ::SendMessageW(message.hwnd, BM_CLICK, 0, 0);
                return;
            }
        }
        // Tab and the arrow keys move between the controls of a form.
        if (::IsDialogMessageW(root, &message)) return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void Application::ShowException(const Exception& failure) {
    std::wstring title = ExeName();
    size_t slash = title.find_last_of(L"\\/");
    if (slash != std::wstring::npos) title.erase(0, slash + 1);
    size_t dot = title.find_last_of(L'.');
    if (dot != std::wstring::npos) title.erase(dot);
    ShowMessageBox(OwnerWindow(), FromUtf8(failure.Message()).c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}

void Application::HandleException() noexcept {
    try {
        try {
            throw;
        } catch (const Exception& failure) {
            ShowException(failure);
        } catch (const std::exception& failure) {
            ShowException(Exception(failure.what()));
        } catch (...) {
            ShowException(Exception(""));
        }
    } catch (...) {
        // Showing the box failed as well; nothing is left to tell the user with.
    }
}

std::wstring Application::ExeName() const { return ModuleFileName(); }

int Application::ScreenWidth() const { return ::GetSystemMetrics(SM_CXSCREEN); }

HWND Application::OwnerWindow() const {
    HWND active = ::GetActiveWindow();
    if (active) return active;
    return mainForm_ ? mainForm_->Handle() : nullptr;
}

}  // namespace norix::setup::framework
