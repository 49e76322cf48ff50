// The install journal: a failed install puts the folder back as it was, a
// complete one keeps nothing of the old files, and a run that was killed is
// finished or undone by the next from the journal it left.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <string>
#include <vector>

#include "setup/framework/folder_security.h"
#include "setup/framework/handles.h"
#include "setup/install/install_journal.h"
#include "setup/install/install_session.h"
#include "setup/install/worker_folder_walk.h"
#include "setup/install/worker_stop.h"
#include "worker_fixture.h"

namespace norix::testing {
namespace {

using Names = std::vector<std::wstring>;

class InstallJournal : public WorkerTest {
protected:
    void SetUp() override {
        WorkerTest::SetUp();
        journal_ = workspace_ + kInstallJournalName;
    }
    // This run's journal, confined to the install folder as start-up does.
    void BeginJournal() {
        ASSERT_TRUE(Session().journal.Begin(journal_));
        ASSERT_TRUE(Session().journal.ConfineTo(install_));
    }
    void TearDown() override {
        Session().journal.RollBack();
        WorkerTest::TearDown();
    }

    // An earlier install: a.txt at the top, bin\b.txt, and z\kept.txt that
    // the new product does not bring.
    void WriteEarlierInstall() {
        ASSERT_TRUE(::CreateDirectoryW((install_ + L"bin").c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW((install_ + L"z").c_str(), nullptr));
        WriteBytes(install_ + L"a.txt", "old a");
        WriteBytes(install_ + L"bin\\b.txt", "old b");
        WriteBytes(install_ + L"z\\kept.txt", "kept");
    }
    void ExpectEarlierInstall() {
        EXPECT_EQ(NamesIn(install_), (Names{L"a.txt", L"bin", L"z"}));
        EXPECT_EQ(NamesIn(install_ + L"bin\\"), (Names{L"b.txt"}));
        EXPECT_EQ(ReadBytes(install_ + L"a.txt"), "old a");
        EXPECT_EQ(ReadBytes(install_ + L"bin\\b.txt"), "old b");
        EXPECT_EQ(ReadBytes(install_ + L"z\\kept.txt"), "kept");
    }
    // The new product: replaces a.txt and bin\b.txt, adds c.txt and the
    // folders new\ and new\deep\, and ends with z.dir, whose kept.txt the
    // earlier install has.
    void WriteNewProduct() {
        WriteProductArchive({{"a.txt", "new a"},
                             {"c.txt", "new c"},
                             {"bin.dir", DirArchive({{"b.txt", "new b"}})},
                             {"new.dir", DirArchive({{"d.txt", "new d"}, {"deep.dir", DirArchive({{"e.txt", "e"}})}})},
                             {"z.dir", DirArchive({{"kept.txt", "new kept"}})}});
    }

    std::wstring journal_;
};

TEST_F(InstallJournal, CompleteInstallKeepsNoCopyOfTheFilesItReplaced) {
    WriteEarlierInstall();
    WriteNewProduct();
    BeginJournal();
    RunWorker();
    ASSERT_TRUE(Session().worker.succeeded) << Session().worker.failureText;
    EXPECT_EQ(NamesIn(install_), (Names{L"a.txt", L"bin", L"c.txt", L"new", L"z"}));
    EXPECT_EQ(ReadBytes(install_ + L"a.txt"), "new a");
    EXPECT_EQ(ReadBytes(install_ + L"new\\deep\\e.txt"), "e");
    EXPECT_EQ(ReadBytes(install_ + L"z\\kept.txt"), "new kept");
    EXPECT_FALSE(IsFile(journal_));
    EXPECT_FALSE(IsFolder(install_ + kBackupFolderName));
    // What the product's files take, for the installed programs: a.txt, c.txt,
    // bin\b.txt, new\d.txt, new\deep\e.txt and z\kept.txt, each once; the
    // directory archives, expanded and deleted, count nothing.
    EXPECT_EQ(Session().worker.installedBytes, 5u + 5 + 5 + 5 + 1 + 8);
    // Committed: a failure after it undoes nothing.
    Session().journal.RollBack();
    EXPECT_EQ(ReadBytes(install_ + L"a.txt"), "new a");
}

// A failure at the last step, with every other file already written: the
// folder is as it was before, old files back, new files and folders gone,
// and nothing of the install's own left (copies, members, journal).
TEST_F(InstallJournal, FailedInstallPutsTheFolderBackAsItWas) {
    enum class Block { Busy, ReadOnly };
    for (const Block block : {Block::Busy, Block::ReadOnly}) {
        SCOPED_TRACE(block == Block::Busy ? "busy" : "read-only");
        RemoveTree(install_);
        ASSERT_TRUE(::CreateDirectoryW(install_.c_str(), nullptr));
        WriteEarlierInstall();
        WriteNewProduct();
        const std::wstring blocked = install_ + L"z\\kept.txt";
        framework::FileHandle holder;
        if (block == Block::Busy) {
            holder.Reset(::CreateFileW(blocked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(holder);
        } else {
            ASSERT_TRUE(::SetFileAttributesW(blocked.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        BeginJournal();
        RunWorker();
        ASSERT_FALSE(Session().worker.succeeded);
        EXPECT_NE(Session().worker.failureText.find(blocked), std::wstring::npos) << Session().worker.failureText;
        // The new files were there before the rollback.
        EXPECT_EQ(ReadBytes(install_ + L"new\\deep\\e.txt"), "e");
        Session().journal.RollBack();
        holder.Reset();
        ::SetFileAttributesW(blocked.c_str(), FILE_ATTRIBUTE_NORMAL);

        ExpectEarlierInstall();
        EXPECT_EQ(NamesIn(install_ + L"z\\"), (Names{L"kept.txt"}));
        EXPECT_FALSE(IsFile(journal_));
    }
}

// A folder the path dialog or the worker created goes with a rollback; one
// that was there stays, even when it went through the journal.
TEST_F(InstallJournal, RollBackRemovesOnlyTheFoldersItCreated) {
    const std::wstring made = root_ / L"made\\";
    const std::wstring inner = made + L"inner\\";
    const std::wstring there = root_ / L"there\\";
    ASSERT_TRUE(::CreateDirectoryW(there.c_str(), nullptr));
    ASSERT_TRUE(Session().journal.Begin(journal_));
    ASSERT_TRUE(Session().journal.CreateFolder(made));
    ASSERT_TRUE(Session().journal.CreateFolder(inner));
    EXPECT_FALSE(Session().journal.CreateFolder(there));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    Session().journal.RollBack();
    EXPECT_FALSE(IsFolder(made));
    EXPECT_TRUE(IsFolder(there));
    EXPECT_TRUE(IsFolder(install_));
}

void WriteUtf16(const std::wstring& path, const std::wstring& text) {
    WriteBytes(path, std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

// What a run killed mid-install, or cut off by a power cut, leaves: the
// journal in the workspace, a replaced file's copy in the private backup
// folder, new files and folders. The next run undoes it, or, when the journal
// reached its end, only removes the copies. A line cut short is never taken,
// and a copy whose line never reached the disk still goes back.
TEST_F(InstallJournal, NextRunFinishesOrUndoesTheJournalOfAKilledRun) {
    const std::wstring backups = install_ + kBackupFolderName;
    const std::wstring folder = install_ + L"new\\";
    const std::wstring head = L"root\t" + install_ + L"\nbackups\t" + backups + L"\n";
    const std::wstring changes = L"replaced\t" + install_ + L"bin\\b.txt\nfolder\t" + folder + L"\nfile\t" +
                                 folder + L"d.txt\n";
    struct Case {
        const char* what;
        std::wstring journal;
        bool committed;
    };
    const Case cases[] = {
        {"killed while writing", head + changes, false},
        {"killed in the middle of a line", head + changes + L"file\t" + install_ + L"user.txt", false},
        {"power cut before the replaced line reached the disk", head, false},
        {"killed after every file was in place", head + changes + L"committed\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveTree(install_);
        ASSERT_TRUE(::CreateDirectoryW(install_.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW((install_ + L"bin").c_str(), nullptr));
        ASSERT_TRUE(framework::CreatePrivateFolder(backups));
        ASSERT_TRUE(::CreateDirectoryW((backups + L"bin").c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        WriteBytes(backups + L"bin\\b.txt", "old b");
        WriteBytes(install_ + L"bin\\b.txt", "new b");
        WriteBytes(folder + L"d.txt", "new d");
        WriteBytes(install_ + L"user.txt", "the user's");
        WriteUtf16(journal_, c.journal);

        EXPECT_TRUE(RecoverInterruptedInstall(journal_).complete);
        EXPECT_FALSE(IsFile(journal_));
        EXPECT_FALSE(IsFolder(backups));
        EXPECT_EQ(ReadBytes(install_ + L"user.txt"), "the user's");
        if (c.committed) {
            EXPECT_EQ(NamesIn(install_), (Names{L"bin", L"new", L"user.txt"}));
            EXPECT_EQ(ReadBytes(install_ + L"bin\\b.txt"), "new b");
            EXPECT_EQ(ReadBytes(folder + L"d.txt"), "new d");
        } else {
            EXPECT_EQ(ReadBytes(install_ + L"bin\\b.txt"), "old b");
            // A power cut may have kept the lines of new files from the disk:
            // those files may stay, but nothing that was there is lost.
            if (c.journal != head) {
                EXPECT_EQ(NamesIn(install_), (Names{L"bin", L"user.txt"}));
            }
        }
    }
}

// A file in use was never moved: undoing its line leaves it alone.
TEST_F(InstallJournal, FileThatNeverMovedIsLeftAloneByTheUndo) {
    WriteBytes(install_ + L"a.txt", "the user's");
    WriteUtf16(journal_, L"root\t" + install_ + L"\nbackups\t" + install_ + kBackupFolderName + L"\nreplaced\t" +
                             install_ + L"a.txt\n");
    EXPECT_TRUE(RecoverInterruptedInstall(journal_).complete);
    EXPECT_EQ(ReadBytes(install_ + L"a.txt"), "the user's");
}

// A replaced file that cannot be put back (its new version held open by a
// scanner, say): its copy and the journal stay, the file is named, and every
// later try keeps the copy until one puts the file back.
TEST_F(InstallJournal, RestoreThatFailsKeepsItsCopyAndJournalUntilALaterRunPutsItBack) {
    const std::wstring file = install_ + L"a.txt";
    WriteBytes(file, "the user's");
    BeginJournal();
    ASSERT_TRUE(Session().journal.PrepareFileForWriting(file));
    WriteBytes(file, "new a");
    framework::FileHandle scanner(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(scanner);

    const JournalResult rolledBack = Session().journal.RollBack();
    EXPECT_FALSE(rolledBack.complete);
    EXPECT_EQ(rolledBack.failedPath, file);
    EXPECT_NE(rolledBack.error, 0u);
    EXPECT_TRUE(IsFile(journal_));
    const JournalResult retried = RecoverInterruptedInstall(journal_);
    EXPECT_FALSE(retried.complete);
    EXPECT_EQ(retried.failedPath, file);
    EXPECT_EQ(ReadBytes(install_ + kBackupFolderName + L"a.txt"), "the user's");

    scanner.Reset();
    EXPECT_TRUE(RecoverInterruptedInstall(journal_).complete);
    EXPECT_EQ(ReadBytes(file), "the user's");
    EXPECT_FALSE(IsFile(journal_));
    EXPECT_FALSE(IsFolder(install_ + kBackupFolderName));
}

// The folder for replaced files is the administrators' alone: no user can
// put a file into it for the rollback to move into the install folder.
TEST_F(InstallJournal, BackupFolderIsPrivate) {
    WriteBytes(install_ + L"a.txt", "old a");
    BeginJournal();
    ASSERT_TRUE(Session().journal.PrepareFileForWriting(install_ + L"a.txt"));
    EXPECT_TRUE(framework::FolderEntry(install_ + kBackupFolderName).IsPrivate());
}

// After a killed run, a user turns the install folder's bin into a link to a
// folder of the system's. The next run's recovery, elevated, must neither
// delete the file the journal says it created there nor move the copy of a
// replaced file into it; the copy and the journal stay for a run after the
// link is gone. A new install does not write through it either.
TEST_F(InstallJournal, LinkPlantedInsideTheInstallFolderIsNeverFollowed) {
    const std::wstring planted = L"C:\\norix-planted\\";
    const std::wstring install = planted + L"install\\";
    const std::wstring system = planted + L"system\\";
    ASSERT_NE(::GetFileAttributesW((install + L"bin").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the host link of plant_host_link.sh is missing";
    const std::wstring backups = install + kBackupFolderName;
    RemoveTree(backups);
    ASSERT_TRUE(framework::CreatePrivateFolder(backups));
    ASSERT_TRUE(::CreateDirectoryW((backups + L"bin").c_str(), nullptr));
    WriteBytes(backups + L"bin\\b.txt", "old b");
    WriteUtf16(journal_, L"root\t" + install + L"\nbackups\t" + backups + L"\nreplaced\t" + install +
                             L"bin\\b.txt\nfile\t" + install + L"bin\\new.txt\n");

    const JournalResult recovered = RecoverInterruptedInstall(journal_);
    EXPECT_FALSE(recovered.complete);
    EXPECT_EQ(recovered.failedPath, install + L"bin\\b.txt");
    EXPECT_EQ(ReadBytes(system + L"b.txt"), "system b");
    EXPECT_EQ(ReadBytes(system + L"new.txt"), "system new");
    EXPECT_EQ(ReadBytes(backups + L"bin\\b.txt"), "old b");
    EXPECT_TRUE(IsFile(journal_));

    ASSERT_TRUE(Session().journal.Begin(journal_));
    ASSERT_TRUE(Session().journal.ConfineTo(install));
    EXPECT_FALSE(Session().journal.PrepareFileForWriting(install + L"bin\\b.txt"));
    EXPECT_FALSE(Session().journal.PrepareFileForWriting(install + L"bin\\new.txt"));
    Session().journal.RollBack();
    EXPECT_EQ(ReadBytes(system + L"b.txt"), "system b");
    EXPECT_EQ(ReadBytes(system + L"new.txt"), "system new");
    RemoveTree(backups);
}

// An install folder of 300 characters: the journal, the copies, the
// extraction and the directory archives reach past MAX_PATH, and an upgrade
// over it replaces and adds files and keeps the user's.
TEST_F(InstallJournal, UpgradeInAnInstallFolderPastMaxPath) {
    std::wstring deep = install_;
    while (deep.size() < 300) {
        deep += L"a-rather-long-folder-name\\";
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr)) << deep;
    }
    install_ = Session().product.installDir = deep;
    WriteProductArchive({{"a.txt", "v1 a"}, {"bin.dir", DirArchive({{"b.txt", "v1 b"}, {"gone.txt", "v1"}})}});
    BeginJournal();
    RunWorker();
    ASSERT_TRUE(Session().worker.succeeded) << Session().worker.failureText;
    WriteBytes(deep + L"bin\\mine.txt", "the user's");

    WriteProductArchive({{"a.txt", "v2 a"}, {"c.txt", "v2 c"}, {"bin.dir", DirArchive({{"b.txt", "v2 b"}})}});
    BeginJournal();
    RunWorker();
    ASSERT_TRUE(Session().worker.succeeded) << Session().worker.failureText;
    EXPECT_EQ(NamesIn(deep), (Names{L"a.txt", L"bin", L"c.txt"}));
    EXPECT_EQ(ReadBytes(deep + L"a.txt"), "v2 a");
    EXPECT_EQ(ReadBytes(deep + L"bin\\b.txt"), "v2 b");
    EXPECT_EQ(ReadBytes(deep + L"bin\\mine.txt"), "the user's");
    EXPECT_FALSE(IsFile(journal_));
}

// A stop asked for while the worker commits comes too late to undo the
// install: it is turned down, and the install ends as installed, every file
// in place. The stop arrives once the committed line is written, while the
// copies of the many replaced files are being deleted.
TEST_F(InstallJournal, StopDuringTheCommitIsTurnedDownAndTheInstallCompletes) {
    std::vector<Member> product;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        product.push_back({name, "new"});
        WriteBytes(install_ + FromUtf8(name), "old");
    }
    WriteProductArchive(product);
    BeginJournal();
    std::atomic<int> stopAnswer{-1};
    // The journal's last line, read from its end while the worker writes it.
    const auto lastLine = [&] {
        const std::wstring committed = L"committed\n";
        std::wstring tail(committed.size(), L'\0');
        framework::FileHandle file(::CreateFileW(journal_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
        LARGE_INTEGER back{};
        back.QuadPart = -static_cast<LONGLONG>(tail.size() * sizeof(wchar_t));
        DWORD got = 0;
        if (!file || !::SetFilePointerEx(file.Get(), back, nullptr, FILE_END) ||
            !::ReadFile(file.Get(), &tail[0], static_cast<DWORD>(tail.size() * sizeof(wchar_t)), &got, nullptr)) {
            return std::wstring();
        }
        return tail;
    };
    std::thread closer([&] {
        for (DWORD waited = 0; waited < 120000 && !Session().worker.succeeded; waited += 1) {
            if (lastLine() == L"committed\n") {
                stopAnswer = RequestWorkerStop() ? 1 : 0;
                return;
            }
            ::Sleep(1);
        }
    });
    RunWorker();
    closer.join();
    ASSERT_EQ(stopAnswer.load(), 0) << "the stop was not asked for during the commit";
    EXPECT_TRUE(Session().worker.succeeded) << Session().worker.failureText;
    EXPECT_EQ(ReadBytes(install_ + L"f999.txt"), "new");
    EXPECT_FALSE(IsFolder(install_ + kBackupFolderName));
}

// The walk takes every entry of a drive's root, which has no "." entry.
TEST(FolderWalk, SeesEveryEntryOfADrivesRoot) {
    std::vector<std::wstring> walked;
    ASSERT_EQ(WalkFolder(L"C:\\", [&](const std::wstring& name) {
                  walked.push_back(name);
                  return true;
              }),
              WalkResult::Completed);
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, NamesIn(L"C:\\"));
}

}  // namespace
}  // namespace norix::testing
