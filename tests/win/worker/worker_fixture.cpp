/*
 * Sets up the surroundings of one worker test. SetUp creates the folders, points the shared
 * session at them and clears what an earlier test left in it; a test then writes an archive and
 * runs the worker. TearDown stops the worker before it releases the library.
 */
#include "worker_fixture.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "setup/common/message_catalogue.h"
#include "setup/framework/handles.h"
#include "setup/framework/seams.h"
#include "setup/install/install_session.h"
#include "setup/install/install_worker.h"
#include "setup/install/library_binding.h"
#include "setup/install/worker_stop.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

// 1033 is the LCID of US English. A fixed answer keeps the tests independent of the machine's own
// locale.
LCID WINAPI English() { return 1033; }

}  // namespace

const char kProductProfile[] =
    "[brimset]\r\n"
    "main=NORIX.exe\r\n"
    "skin=default\r\n"
    "[video]\r\n"
    "size=352\r\n";

const char kSkinProfile[] =
    "[skin]\r\n"
    "name=Classic\r\n"
    "colour=blue\r\n";

// NORIX.exe appears twice, at the top level and inside bin.dir, with different contents, so a test
// can tell which of the two it finds.
std::vector<Member> ShippedProduct() {
    return {
        {"Uninstall.exe", "uninstaller"},
        {"NORIX.exe", "top-level executable"},
        {"bin.dir", DirArchive({{"NORIX.exe", "main executable"},
                                {"NORIX.exe.sha", "signature"},
                                {"First.exe", "first run"},
                                {"default.inf", kProductProfile}})},
        {"locale.dir", DirArchive({{"0x0804.lang", "zh"}, {"0x0809.lang", "en"}})},
        {"skin.dir", DirArchive({{"default.inf", kSkinProfile}, {"face.bmp", "pixels"}})},
        {"sound.dir", DirArchive({{"ring.wav", "ring"}})},
        {"update.dir", DirArchive({{"selfhood.exe", "updater"},
                                   {"locale.dir", DirArchive({{"update.lang", "texts"}})}})},
    };
}

std::wstring WindowsUpdaterPath() {
    wchar_t folder[MAX_PATH] = {};
    ::GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\selfhood.exe";
}

void WorkerTest::SetUp() {
    ASSERT_TRUE(IsFolder(root_.Path())) << root_.Path();
    // Both paths end in a backslash because file names are appended to them by plain
    // concatenation.
    workspace_ = root_ / L"ws\\";
    install_ = root_ / L"install\\";
    ASSERT_TRUE(::CreateDirectoryW(install_.c_str(), nullptr));
    ::DeleteFileW(WindowsUpdaterPath().c_str());

    framework::SystemDefaultLocale = &English;
    ForgetMessageCatalogue();
    Session().UseWorkspace(workspace_);
    Session().product.installDir = install_;
    Session().product.brandName = L"NORIX";
    Session().product.mainExeName = L"NORIX.EXE";
    // The last test's stop request would turn every expansion of this one away.
    ClearWorkerStop();
    Session().worker.running = false;
    Session().worker.succeeded = false;
    Session().worker.failureText.clear();
    Session().worker.updaterPath.clear();
    PrepareWorkspace();
}

void WorkerTest::PrepareWorkspace() {
    // An existing folder is accepted, so this can be called again whether or not the workspace was
    // removed.
    ASSERT_TRUE(::CreateDirectoryW(workspace_.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(::CopyFileW((LanguageFolder() + L"0x0809.ini").c_str(),
                            (workspace_ + L"0x0809.ini").c_str(), FALSE));
    Session().library = std::make_unique<LibraryBinding>(ProgramFolder() + L"norixcpr.dll");
    ASSERT_TRUE(Session().library->IsLoaded());
}

void WorkerTest::TearDown() {
    // The stop comes first because a worker still running could be using the library released
    // next.
    StopInstallWorker();
    Session().library.reset();
    ForgetMessageCatalogue();
    ::DeleteFileW(WindowsUpdaterPath().c_str());
}

void WorkerTest::WriteProductArchive(const std::vector<Member>& members) {
    WriteBytes(workspace_ + L"NORIXSetup.nzip", DirArchive(members));
}

void WorkerTest::RunWorker() {
    StartInstallWorker(view_);
    ASSERT_NE(Session().worker.thread, nullptr);
    // A thread handle becomes signalled when its thread ends, so after success view_ gets no more
    // events from it. A worker that hangs fails the test after 60 seconds.
    ASSERT_EQ(::WaitForSingleObject(Session().worker.thread, 60000), WAIT_OBJECT_0) << "the worker did not end";
}

}  // namespace norix::testing
