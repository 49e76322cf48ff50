#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "setup/framework/handles.h"
#include "setup/framework/system_error.h"
#include "setup/install/install_session.h"
#include "setup/install/install_worker.h"
#include "setup/install/worker_stop.h"
#include "tests/win/support/setup_names.h"
#include "worker_fixture.h"

namespace norix::testing {
namespace {

using Names = std::vector<std::wstring>;

const wchar_t kCopyFailedPrefix[] = L"An error ocurred when copying files, error code:";

std::wstring LeftEdgeEvent() { return L"left:" + std::to_wstring(::GetSystemMetrics(SM_CXSCREEN)); }

// Every way out ends the same: the window moved off the screen, then the close request, nothing after it.
void ExpectFinished(const RecordingView& view) {
    const std::vector<std::wstring> events = view.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], LeftEdgeEvent());
    EXPECT_EQ(events.back(), L"close");
    EXPECT_FALSE(Session().worker.running);
}

// The code that a failure text carries, or "<none>" when it is not message 11.
std::wstring CodeOf(const std::wstring& failureText) {
    const std::wstring prefix = kCopyFailedPrefix;
    // Message 11 is the first line; the file and the cause follow.
    const std::wstring message = failureText.substr(0, failureText.find(L"\r\n"));
    if (message.compare(0, prefix.size(), prefix) != 0 || message.back() != L'.') return L"<none>";
    return message.substr(prefix.size(), message.size() - prefix.size() - 1);
}

bool IsDecimal(const std::wstring& text) {
    return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

using InstallWorker = WorkerTest;

TEST_F(InstallWorker, InstallsTheShippedProductUnderItsOwnBrand) {
    WriteProductArchive(ShippedProduct());
    RunWorker();

    EXPECT_TRUE(Session().worker.succeeded);
    EXPECT_EQ(Session().worker.failureText, L"");
    EXPECT_EQ(NamesIn(install_), (Names{L"NORIX.exe", L"Uninstall.exe", L"bin", L"locale", L"skin", L"sound", L"update"}));
    EXPECT_EQ(NamesIn(install_ + L"bin\\"), (Names{L"First.exe", L"NORIX.exe", L"NORIX.exe.sha", L"default.inf"}));
    EXPECT_EQ(NamesIn(install_ + L"update\\"), (Names{L"locale", L"selfhood.exe"}));
    EXPECT_EQ(ReadBytes(install_ + L"update\\locale\\update.lang"), "texts");
    EXPECT_EQ(ReadBytes(install_ + L"sound\\ring.wav"), "ring");

    const std::vector<std::wstring> events = view_.Events();
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[0], L"max:200");
    EXPECT_EQ(events[1], L"position:0");
    EXPECT_EQ(events[2], L"step:Decompressing files...");
    EXPECT_EQ(events[3], L"position:100");
    EXPECT_EQ(events[4], L"step:Copying files...");
    // One position per listed file, after the jump to 100 for the archive.
    EXPECT_EQ(view_.Positions(), (std::vector<int>{0, 100, 100, 114, 128, 142, 157, 171, 185}));
    ExpectFinished(view_);

    EXPECT_EQ(Session().worker.updaterPath, WindowsUpdaterPath());
    EXPECT_EQ(ReadBytes(WindowsUpdaterPath()), "updater");
}

TEST_F(InstallWorker, ShowsEachFileOfBothPassesBeforeTheCloseRequest) {
    WriteProductArchive(ShippedProduct());
    RunWorker();

    const std::vector<std::wstring> events = view_.Events();
    auto indexOf = [&events](const std::wstring& event) {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i] == event) return static_cast<long>(i);
        return -1L;
    };
    const long topFile = indexOf(L"file:" + install_ + L"Uninstall.exe");
    const long nestedFile = indexOf(L"file:" + install_ + L"update\\locale\\update.lang");
    ASSERT_GE(topFile, 0);
    ASSERT_GE(nestedFile, 0);
    EXPECT_LT(indexOf(L"step:Copying files..."), topFile);
    EXPECT_LT(nestedFile, indexOf(L"close"));
}

TEST_F(InstallWorker, GivesTheBrandsFilesTheBrandsNameAtBothLevels) {
    Session().product.brandName = L"Foo";
    Session().product.mainExeName = L"FOO.EXE";
    std::vector<Member> product = ShippedProduct();
    product.push_back({"norix.EXE.SHA", "top-level signature"});
    product.push_back({"default.inf", kProductProfile});
    WriteProductArchive(product);
    WriteBytes(install_ + L"FOO.EXE", "older copy");
    RunWorker();

    EXPECT_TRUE(Session().worker.succeeded) << Session().worker.failureText;
    EXPECT_EQ(NamesIn(install_),
              (Names{L"FOO.EXE", L"FOO.EXE.sha", L"Uninstall.exe", L"bin", L"default.inf", L"locale", L"skin", L"sound", L"update"}));
    EXPECT_EQ(ReadBytes(install_ + L"default.inf"), kProductProfile) << "only expanded folders have their profiles rewritten";
    EXPECT_EQ(ReadBytes(install_ + L"FOO.EXE"), "top-level executable");
    EXPECT_EQ(ReadBytes(install_ + L"FOO.EXE.sha"), "top-level signature");
    EXPECT_EQ(NamesIn(install_ + L"bin\\"), (Names{L"FOO.EXE", L"FOO.EXE.sha", L"First.exe", L"default.inf"}));
    EXPECT_EQ(ReadBytes(install_ + L"bin\\FOO.EXE"), "main executable");
    EXPECT_EQ(ReadBytes(install_ + L"bin\\FOO.EXE.sha"), "signature");
    ExpectFinished(view_);
}

TEST_F(InstallWorker, ExpandsAnEmptyDirectoryArchiveIntoAnEmptyFolder) {
    WriteProductArchive({{"empty.dir", ""}, {"readme.txt", "text"}});
    RunWorker();

    EXPECT_TRUE(Session().worker.succeeded);
    EXPECT_EQ(NamesIn(install_), (Names{L"empty", L"readme.txt"}));
    EXPECT_TRUE(IsFolder(install_ + L"empty"));
    EXPECT_EQ(NamesIn(install_ + L"empty\\"), Names{});
}

TEST_F(InstallWorker, ProductWithoutUpdaterSucceedsWithTheUpdaterPathInsideTheInstallFolder) {
    WriteProductArchive({{"Uninstall.exe", "uninstaller"}, {"NORIX.exe", "main"}});
    RunWorker();

    EXPECT_TRUE(Session().worker.succeeded);
    EXPECT_EQ(Session().worker.failureText, L"");
    EXPECT_EQ(Session().worker.updaterPath, install_ + L"update\\selfhood.exe");
    EXPECT_FALSE(IsFile(WindowsUpdaterPath()));
    ExpectFinished(view_);
}

TEST_F(InstallWorker, MissingProductArchiveFailsWithMessageNine) {
    RunWorker();

    EXPECT_FALSE(Session().worker.succeeded);
    EXPECT_EQ(Session().worker.failureText, L"Decompress failed!");
    EXPECT_EQ(Session().worker.failureOutcome, ExitCode::SetupDamaged);
    EXPECT_EQ(view_.Positions(), std::vector<int>{0});
    ExpectFinished(view_);
}

TEST_F(InstallWorker, FailedBrandRenameAtTheTopFailsWithCodeMinusOne) {
    Session().product.brandName = L"Foo";
    Session().product.mainExeName = L"FOO.EXE";
    WriteProductArchive({{"NORIX.exe", "main"}, {"bin.dir", DirArchive({{"a.txt", "a"}})}});
    // A folder in the way cannot be deleted and cannot be renamed onto.
    ASSERT_TRUE(::CreateDirectoryW((install_ + L"FOO.EXE").c_str(), nullptr));
    RunWorker();

    EXPECT_FALSE(Session().worker.succeeded);
    EXPECT_EQ(Session().worker.failureText, std::wstring(kCopyFailedPrefix) + L"-1.");
    EXPECT_EQ(Session().worker.failureOutcome, ExitCode::WriteFailed);
    EXPECT_EQ(view_.Positions(), (std::vector<int>{0, 100}));
    EXPECT_TRUE(IsFile(install_ + L"NORIX.exe"));
    EXPECT_TRUE(IsFile(install_ + L"bin.dir")) << "the second pass must not run";
    ExpectFinished(view_);
}

TEST_F(InstallWorker, FailedExpansionFailsWithTheSystemErrorCodeAndLeavesTheMember) {
    struct Case {
        const char* what;
        std::vector<Member> product;
        const wchar_t* preparedFolder;  // made inside the session's product.installDir before the worker runs
        const wchar_t* memberLeft;
        bool systemKnowsTheCause;  // the library reports no system error for a damaged stream
    };
    const std::vector<Case> cases = {
        {"a member that is no archive", {{"a.txt", "a"}, {"bad.dir", "this is no archive"}}, nullptr, L"bad.dir", false},
        {"a brand rename inside bin",
         {{"bin.dir", DirArchive({{"NORIX.exe", "main"}})}},
         L"bin\\FOO.EXE",
         L"bin.dir",
         true},
    };
    Session().product.brandName = L"Foo";
    Session().product.mainExeName = L"FOO.EXE";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveTree(install_);
        ASSERT_TRUE(::CreateDirectoryW(install_.c_str(), nullptr));
        if (c.preparedFolder) {
            ASSERT_TRUE(::CreateDirectoryW((install_ + L"bin").c_str(), nullptr));
            ASSERT_TRUE(::CreateDirectoryW((install_ + c.preparedFolder).c_str(), nullptr));
        }
        Session().worker.failureText.clear();
        WriteProductArchive(c.product);
        RunWorker();

        EXPECT_FALSE(Session().worker.succeeded);
        const std::wstring code = CodeOf(Session().worker.failureText);
        EXPECT_TRUE(IsDecimal(code)) << Session().worker.failureText;
        if (c.systemKnowsTheCause) {
            EXPECT_NE(code, L"0") << Session().worker.failureText;
        }
        EXPECT_TRUE(IsFile(install_ + c.memberLeft));
        EXPECT_FALSE(IsFile(WindowsUpdaterPath()));
        ExpectFinished(view_);
    }
}

// A file of an earlier install that cannot be replaced is the target's
// failure, not a damaged archive: message 11 with the file and the system's
// words for the cause, exit code 5, the file as it was.
TEST_F(InstallWorker, FileThatCannotBeReplacedIsNamedWithItsCause) {
    enum class Block { ReadOnly, Busy, FolderInTheWay };
    struct Case {
        const char* what;
        const wchar_t* file;  // inside the session's product.installDir, from an earlier install
        Block block;
        DWORD error;
    };
    const Case cases[] = {
        {"read-only at the top", L"a.txt", Block::ReadOnly, ERROR_ACCESS_DENIED},
        {"busy at the top", L"a.txt", Block::Busy, ERROR_SHARING_VIOLATION},
        {"a folder in the way at the top", L"a.txt", Block::FolderInTheWay, ERROR_ACCESS_DENIED},
        {"read-only in a folder", L"bin\\b.txt", Block::ReadOnly, ERROR_ACCESS_DENIED},
        {"busy in a folder", L"bin\\b.txt", Block::Busy, ERROR_SHARING_VIOLATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveTree(install_);
        ASSERT_TRUE(::CreateDirectoryW(install_.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW((install_ + L"bin").c_str(), nullptr));
        const std::wstring old = install_ + c.file;
        framework::FileHandle holder;
        if (c.block == Block::FolderInTheWay) {
            ASSERT_TRUE(::CreateDirectoryW(old.c_str(), nullptr));
        } else {
            WriteBytes(old, "the earlier install's");
        }
        if (c.block == Block::Busy) {
            holder.Reset(::CreateFileW(old.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                       nullptr));
            ASSERT_TRUE(holder);
        }
        if (c.block == Block::ReadOnly) {
            ASSERT_TRUE(::SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_READONLY));
            // Wine run by root writes read-only files all the same: nothing to see there.
            const framework::FileHandle probe(::CreateFileW(old.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (probe) {
                std::printf("  (%s: the system writes read-only files here; not checked)\n", c.what);
                continue;
            }
        }
        Session().worker.failureText.clear();
        Session().worker.failureOutcome = ExitCode::Installed;
        WriteProductArchive({{"a.txt", "new a"}, {"bin.dir", DirArchive({{"b.txt", "new b"}})}});
        RunWorker();
        holder.Reset();

        EXPECT_FALSE(Session().worker.succeeded);
        EXPECT_EQ(Session().worker.failureOutcome, ExitCode::WriteFailed);
        EXPECT_EQ(Session().worker.failureText, std::wstring(kCopyFailedPrefix) + std::to_wstring(c.error) +
                                                    L".\r\n" + old + L"\r\n" + framework::SystemErrorText(c.error));
        EXPECT_FALSE(framework::SystemErrorText(c.error).empty());
        ::SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (c.block == Block::FolderInTheWay) {
            EXPECT_TRUE(IsFolder(old));
        } else {
            EXPECT_EQ(ReadBytes(old), "the earlier install's");
        }
        ExpectFinished(view_);
    }
}

TEST_F(InstallWorker, StoppedWorkerMakesNoFurtherUpdateAndWritesNoResult) {
    std::vector<Member> product = ShippedProduct();
    for (int i = 0; i < 8; ++i) product.push_back({"file" + std::to_string(i) + ".txt", "data"});
    WriteProductArchive(product);
    // The worker waits in its first file update until the stop is on its way,
    // so that the stop arrives while the first pass is still listing. That
    // update holds the stop lock, so the stop is requested from a thread of
    // its own, which counts the updates the moment the request has returned.
    // Every later update notes whether it came after the stop, and waits for
    // the request to return, so that a worker that goes on past a stop is
    // caught at its next update whatever the timing. An update that wins the
    // lock before the stop keeps the request from returning: its wait ends
    // after a while, and the worker goes on, correctly, to the stop.
    framework::KernelHandle parked(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    framework::KernelHandle stopping(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    framework::KernelHandle stopped(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    bool first = true;
    std::atomic<int> updatesAfterStop{0};
    view_.afterEvent = [&](const std::wstring& event) {
        if (WorkerStopRequested()) ++updatesAfterStop;
        if (!first) {
            ::WaitForSingleObject(stopped.Get(), 1000);
            return;
        }
        if (event.compare(0, 5, L"file:") != 0) return;
        first = false;
        ::SetEvent(parked.Get());
        ::WaitForSingleObject(stopping.Get(), 60000);
    };
    std::size_t eventsAtStop = 0;
    bool stopRequested = false;
    std::thread stopper([&] {
        if (::WaitForSingleObject(parked.Get(), 60000) != WAIT_OBJECT_0) return;
        ::SetEvent(stopping.Get());
        RequestWorkerStop();
        eventsAtStop = view_.Events().size();
        stopRequested = true;
        ::SetEvent(stopped.Get());
    });
    StartInstallWorker(view_);
    stopper.join();
    StopInstallWorker();

    ASSERT_TRUE(stopRequested) << "the worker never reached its first file";
    EXPECT_EQ(::WaitForSingleObject(Session().worker.thread, 0), WAIT_OBJECT_0) << "the worker must have ended";
    EXPECT_EQ(view_.Events().size(), eventsAtStop);
    EXPECT_EQ(updatesAfterStop, 0);
    for (const std::wstring& event : view_.Events()) EXPECT_NE(event, L"close");
    EXPECT_TRUE(Session().worker.running) << "a stopped worker leaves its flag as it was";
    EXPECT_FALSE(Session().worker.succeeded);
    EXPECT_EQ(Session().worker.failureText, L"");
    EXPECT_TRUE(IsFile(install_ + L"bin.dir")) << "no directory archive is expanded after the stop";
    EXPECT_FALSE(IsFolder(install_ + L"bin"));
}

}  // namespace
}  // namespace norix::testing
