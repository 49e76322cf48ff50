// The workspace's drive is full at the moment the install writes its
// committed line: the install must end as failed and be undone, never be
// reported installed while the rollback removes it. Run by on_small_drive.sh,
// which maps a drive of 64 KiB.
//
// A file system takes a file's space in pages: the committed line fails for
// want of space only where it begins a new page. A first install measures
// how long its journal grows; the second pads its journal with a folder line
// so that it ends on a page's end, and fills the drive just before the commit.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/install/install_journal.h"
#include "setup/install/install_session.h"
#include "setup/install/journal_lines.h"
#include "worker_fixture.h"

namespace norix::testing {
namespace {

using namespace norix::setup;

constexpr std::size_t kPageSize = 4096;

std::wstring SmallDrive() {
    wchar_t drive[16] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"NORIX_SMALL_DRIVE", drive, 16);
    return length > 0 && length < 16 ? drive : L"";
}

// Writes until the drive takes no more.
void FillDrive(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const std::vector<char> block(1024, 'f');
    DWORD written = 0;
    while (::WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) && written > 0) {
    }
    ::CloseHandle(file);
}

class FullDriveCommit : public WorkerTest {
protected:
    void SetUp() override {
        drive_ = SmallDrive();
        ASSERT_FALSE(drive_.empty()) << "run by on_small_drive.sh, which maps the small drive";
        WorkerTest::SetUp();
        // The workspace on the small drive: the journal lies there.
        workspace_ = drive_;
        Session().UseWorkspace(drive_);
        ASSERT_TRUE(::CopyFileW((LanguageFolder() + L"0x0809.ini").c_str(), (drive_ + L"0x0809.ini").c_str(), FALSE));
        journal_ = drive_ + kInstallJournalName;
    }
    void TearDown() override {
        Session().journal.RollBack();
        ::DeleteFileW((drive_ + L"filler").c_str());
        WorkerTest::TearDown();
    }

    void WriteEarlierInstall() {
        RemoveTree(install_);
        ASSERT_TRUE(::CreateDirectoryW(install_.c_str(), nullptr));
        WriteBytes(install_ + L"a.txt", "old a");
        WriteBytes(install_ + L"notes.txt", "the user's");
    }
    void Install() {
        WriteProductArchive({{"a.txt", "new a"}, {"bin.dir", DirArchive({{"b.txt", "new b"}})}});
        RunWorker();
    }

    std::wstring drive_;
    std::wstring journal_;
};

TEST_F(FullDriveCommit, CommitThatCannotBeWrittenEndsAsFailedAndIsUndone) {
    // The journal's length and the worker's updates before the commit.
    WriteEarlierInstall();
    ASSERT_TRUE(Session().journal.Begin(journal_));
    ASSERT_TRUE(Session().journal.ConfineTo(install_));
    std::size_t journalBytes = 0;
    std::size_t updatesBeforeCommit = 0;
    std::size_t updates = 0;
    view_.afterEvent = [&](const std::wstring&) {
        ++updates;
        std::wstring text;
        if (ReadJournalText(journal_, text) && text.size() * sizeof(wchar_t) > journalBytes) {
            journalBytes = text.size() * sizeof(wchar_t);
            updatesBeforeCommit = updates;
        }
    };
    Install();
    ASSERT_TRUE(Session().worker.succeeded) << Session().worker.failureText;
    ASSERT_GT(journalBytes, 0u);

    // The same install, its journal padded to a page's end, the drive full
    // once the last update before the commit has been made.
    WriteEarlierInstall();
    ASSERT_TRUE(Session().journal.Begin(journal_));
    // Folder lines of names short enough for a folder, filling the page.
    const auto lineLength = [&](const std::wstring& name) { return JournalLine(JournalChange::Folder, root_ / name).size(); };
    std::size_t padding = (kPageSize - journalBytes % kPageSize) / sizeof(wchar_t);
    if (padding < lineLength(L"pad0")) padding += kPageSize / sizeof(wchar_t);
    std::vector<std::wstring> pads;
    while (padding > 0) {
        const std::wstring name = L"pad" + std::to_wstring(pads.size());
        const std::size_t least = lineLength(name);
        std::size_t take = std::min(padding, least + 150);
        // What is left must still take a line of its own.
        if (padding != take && padding - take < least + 8) take = padding - least - 8;
        ASSERT_GE(take, least);
        pads.push_back(root_ / (name + std::wstring(take - least, L'p')));
        ASSERT_TRUE(Session().journal.CreateFolder(pads.back())) << pads.back();
        padding -= take;
    }
    ASSERT_TRUE(Session().journal.ConfineTo(install_));
    updates = 0;
    view_.afterEvent = [&](const std::wstring&) {
        if (++updates == updatesBeforeCommit) FillDrive(drive_ + L"filler");
    };
    Install();
    EXPECT_FALSE(Session().worker.succeeded);
    EXPECT_NE(Session().worker.failureText.find(journal_), std::wstring::npos) << Session().worker.failureText;
    EXPECT_TRUE(Session().journal.RollBack().complete);
    EXPECT_EQ(NamesIn(install_), (std::vector<std::wstring>{L"a.txt", L"notes.txt"}));
    EXPECT_EQ(ReadBytes(install_ + L"a.txt"), "old a");
    for (const std::wstring& pad : pads) EXPECT_FALSE(IsFolder(pad));
}

}  // namespace
}  // namespace norix::testing
