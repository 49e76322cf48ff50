// The path dialog's "..." button: the shell's folder browser, preselecting
// the typed folder, with the dialog disabled and critical-error boxes
// suppressed while it is open.
#include <gtest/gtest.h>

#include <string>

#include "setup/ui/untSetPath.h"
#include "tests/gui/driver/gui_driver.h"
#include "tests/gui/ui/ui_test_support.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

struct BrowserSeen {
    bool opened = false;
    bool showsTitle = false;
    bool dialogDisabled = false;
    bool criticalErrorsSuppressed = false;
};

// The browser: a dialog of this process with a folder tree.
HWND WaitForBrowser(DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    do {
        HWND dialog = WaitForWindow("#32770", "", 100, ::GetCurrentProcessId());
        if (dialog && FindControl(dialog, "SysTreeView32", "")) return dialog;
    } while (::GetTickCount() - start < timeoutMs);
    return nullptr;
}

// Types `typed`, opens the browser and leaves it with `button`; the edit box's text afterwards.
std::string BrowseFrom(const std::string& typed, const std::string& button, BrowserSeen& seen) {
    TfrmSetPath dialog;
    RunModalDriven(dialog, "TfrmSetPath", "Foo Installation", [&](HWND window) {
        SetText(FindControl(window, "Edit", ""), typed);
        Click(FindControl(window, "Button", "..."));
        HWND browser = WaitForBrowser(15000);
        seen.opened = browser != nullptr;
        if (!browser) return;
        // Give the browser time to take up the preselection.
        ::Sleep(1000);
        seen.showsTitle = FindControl(browser, "Static", "Please select a folder to install") != nullptr;
        seen.dialogDisabled = !::IsWindowEnabled(window);
        seen.criticalErrorsSuppressed = (::GetErrorMode() & SEM_FAILCRITICALERRORS) != 0;
        Click(FindControl(browser, "Button", button));
        WaitUntilGone(browser, 10000);
        // The dialog is usable again once the browser has gone.
        const DWORD start = ::GetTickCount();
        while (!::IsWindowEnabled(window) && ::GetTickCount() - start < 5000) ::Sleep(50);
    });
    return ToUtf8(dialog.edtPath->Text());
}

TEST(FolderBrowser, PutsTheChosenFolderIntoTheEditBox) {
    SetupState state = SetupState::Fixture();
    ScratchRoot root;
    ASSERT_TRUE(::CreateDirectoryA(root.Path().c_str(), nullptr));
    // Wine starts programs with critical-error boxes off; turn them on so
    // that the browser's own setting shows.
    struct ErrorModeRestorer {
        UINT old = ::SetErrorMode(0);
        ~ErrorModeRestorer() { ::SetErrorMode(old); }
    } restorer;
    const UINT errorModeBefore = ::GetErrorMode();
    struct Case {
        std::string typed;
        std::string button;
        std::string editAfter;
    };
    const Case cases[] = {
        // Preselected (blanks trimmed), and given back as the shell writes it.
        {"  " + root.Path() + "\\ ", "OK", root.Path()},
        {"C:\\", "OK", "C:\\"},
        {"  " + root.Path() + "\\ ", "Cancel", "  " + root.Path() + "\\ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " " + c.button);
        BrowserSeen seen;
        EXPECT_EQ(BrowseFrom(c.typed, c.button, seen), c.editAfter);
        EXPECT_TRUE(seen.opened);
        EXPECT_TRUE(seen.showsTitle);
        EXPECT_TRUE(seen.dialogDisabled);
        EXPECT_TRUE(seen.criticalErrorsSuppressed);
    }
    EXPECT_EQ(::GetErrorMode(), errorModeBefore);
}

}  // namespace
}  // namespace norix::testing
