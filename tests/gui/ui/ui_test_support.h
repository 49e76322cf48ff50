// What the tests of the setup's windows share: the program-wide values and a
// catalogue in a folder of the test's own, folders under C:\ that vanish with
// the test, and a modal run driven from a second thread as a user would.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "setup/framework/form.h"
#include "test_files.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

// The Messages table of a small catalogue whose texts tell the messages
// apart (the shipped English texts of messages 3 and 4 are the same) and
// write their placeholders in mixed case.
extern const char kFixtureMessages[];

// Sets the session's workspaceDir to a fresh folder holding a language file,
// the session's product.brandName and the session's product.mainExeName, and
// the system locale the catalogue is picked by; all of it is put back, and the
// folder removed, on destruction.
class SetupState {
public:
    // The shipped language files (as built), read for `locale`.
    static SetupState Shipped(LCID locale, const std::wstring& brand = L"Foo");
    // kFixtureMessages as the English file.
    static SetupState Fixture(const std::wstring& brand = L"Foo");

    SetupState(SetupState&& other) noexcept;
    ~SetupState();

private:
    SetupState(LCID locale, const std::wstring& brand);
    std::unique_ptr<ScratchFolder> folder_;
};

// A folder path right under C:\ named after the running test (ASCII, so
// that it serves the driver's UTF-8 texts and the setup's UTF-16 alike),
// removed with all it holds when the object ends. Nothing is created up front. The folder
// browser is driven to it, which a deeper path with dots in its names upsets.
class ScratchRoot {
public:
    ScratchRoot();
    ~ScratchRoot();
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;
    const std::string& Path() const { return path_; }  // no trailing backslash
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Shows `form` modally on this thread while `script` drives it from another
// thread, given the form's window once it is visible under the class and
// caption given. When the script is done, any message box still open is
// answered and a form still open is closed by its close box, so that a
// failing script cannot hang the test. Returns the modal result; `found`
// tells whether the window appeared with that caption.
int RunModalDriven(framework::Form& form, const std::string& className, const std::string& caption,
                   const std::function<void(HWND window)>& script, bool* found = nullptr);

}  // namespace norix::testing
