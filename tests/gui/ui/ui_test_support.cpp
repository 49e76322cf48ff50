/*
 * Gives a test a known setup session and drives a modal form from a second thread. SetupState puts
 * language files into a scratch workspace, points the locale hook and the session at it and clears
 * them when it goes, so it must be made before the form and outlive it. This state is shared by
 * the whole program, so only one SetupState can be in force at a time. RunModalDriven keeps the
 * form's message loop on the calling thread while the script works on its window.
 */
#include "tests/gui/ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "setup/common/message_catalogue.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"
#include "setup/framework/seams.h"
#include "setup/install/install_session.h"
#include "tests/gui/driver/gui_driver.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

// The hook is a plain function pointer and cannot capture, so the chosen locale has to be a
// global.
LCID ChosenLocale = 0x0409;
LCID WINAPI ChosenLocaleOf() { return ChosenLocale; }

std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "ui";
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':') c = '_';
    return name;
}


// Answers whatever the script left behind until the form has gone.
void EndLeftovers(HWND form) {
    const DWORD start = ::GetTickCount();
    // A hidden form counts as gone, and the limit of 20 seconds ends the loop for a form that will
    // not close.
    while (::IsWindow(form) && ::IsWindowVisible(form) && ::GetTickCount() - start < 20000) {
        MessageBoxInfo box;
        if (WaitForMessageBox(box, 200, ::GetCurrentProcessId())) {
            // "No" comes first, so that an open question is declined and no folder is made during
            // the clean-up; a box without that button gets "OK".
            if (!AnswerMessageBox(box, "No")) AnswerMessageBox(box, "OK");
            WaitUntilGone(box.handle, 5000);
            continue;
        }
        Close(form);
        WaitUntilGone(form, 1000);
    }
}

}  // namespace

// The brand appears in three spellings and the folder mark in two, to check that replacement
// ignores case.
const char kFixtureMessages[] =
    "[Messages]\r\n"
    "2=Error\r\n"
    "3=norix is running; close NORIX first\r\n"
    "4=the Norix updater is running\r\n"
    "6=Question\r\n"
    "18=OK\r\n"
    "19=Cancel\r\n"
    "21=NORIX Installation\r\n"
    "25=Please select a folder to install\r\n"
    "26=Create DirName? (dirname)\r\n"
    "27=Create directory failed!\r\n";

SetupState SetupState::Shipped(LCID locale, const std::wstring& brand) {
    SetupState state(locale, brand);
    const std::wstring built = ProgramFolder() + L"..\\lang\\";
    for (const wchar_t* file : {L"0x0804.ini", L"0x0404.ini", L"0x0809.ini"}) {
        EXPECT_TRUE(::CopyFileW((built + file).c_str(), (*state.folder_ / file).c_str(), FALSE)) << built + file;
    }
    return state;
}

SetupState SetupState::Fixture(const std::wstring& brand) {
    SetupState state(0x0409, brand);
    // Locale 0x0409 gets no file of its own name; its texts come from 0x0809.ini.
    WriteBytes(*state.folder_ / L"0x0809.ini", kFixtureMessages);
    return state;
}

SetupState::SetupState(LCID locale, const std::wstring& brand) : folder_(std::make_unique<ScratchFolder>()) {
    ChosenLocale = locale;
    framework::SystemDefaultLocale = &ChosenLocaleOf;
    // Texts loaded for an earlier state must not serve this one.
    ForgetMessageCatalogue();
    Session().UseWorkspace(folder_->Path());
    Session().product.brandName = brand;
    Session().product.mainExeName = L"NORIX.EXE";
}

// The moved-from state is left without a folder, which tells its destructor to leave the session
// alone.
SetupState::SetupState(SetupState&& other) noexcept : folder_(std::move(other.folder_)) {}

SetupState::~SetupState() {
    if (!folder_) return;
    ForgetMessageCatalogue();
    framework::SystemDefaultLocale = &::GetSystemDefaultLCID;
    Session().workspaceDir.clear();
    Session().product.brandName.clear();
    Session().product.mainExeName.clear();
}

// Clears what an earlier run that crashed may have left under the same test name.
ScratchRoot::ScratchRoot() : path_("C:\\nxui_" + TestName()) { RemoveTree(FromUtf8(path_)); }

ScratchRoot::~ScratchRoot() { RemoveTree(FromUtf8(path_)); }

int RunModalDriven(framework::Form& form, const std::string& className, const std::string& caption,
                   const std::function<void(HWND window)>& script, bool* found) {
    // Taken before the thread starts, so that the window belongs to the calling thread, whose
    // modal loop handles its messages.
    const HWND handle = form.Handle();
    bool seen = false;
    std::thread driver([&] {
        const HWND window = WaitForWindow(className, caption, 20000, ::GetCurrentProcessId());
        seen = window == handle;
        if (seen) script(window);
        // Runs even when the script was skipped or stopped early; a form left open would keep
        // ShowModal from returning.
        EndLeftovers(handle);
    });
    const int result = form.ShowModal();
    // `seen` and whatever the script wrote may be read only after this join.
    driver.join();
    if (found) *found = seen;
    return result;
}

}  // namespace norix::testing
