// A run of the setup can end at any instant: a kill between two system calls,
// or a power cut. One install's journal is recorded, and for every place it
// can be cut (each line end, with the change of that line made or not, and
// the middle of each line) the folder as it was at that instant is rebuilt
// from the earlier install, the recovery of the next run is carried out on
// it, and the folder must then be exactly as before or exactly as after the
// install: never a mix, never a file of the user's gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "setup/framework/folder_security.h"
#include "setup/install/install_journal.h"
#include "setup/install/install_session.h"
#include "setup/install/journal_lines.h"
#include "setup/install/journal_undo.h"
#include "worker_fixture.h"

namespace norix::testing {
namespace {

using namespace norix::setup;

// Every file and folder below a folder: relative path to its bytes, or to
// "<folder>".
using Tree = std::map<std::wstring, std::string>;

void ReadTree(const std::wstring& folder, const std::wstring& relative, Tree& tree) {
    for (const std::wstring& name : NamesIn(folder + relative)) {
        const std::wstring path = relative + name;
        if (IsFolder(folder + path)) {
            tree[path + L"\\"] = "<folder>";
            ReadTree(folder, path + L"\\", tree);
        } else {
            tree[path] = ReadBytes(folder + path);
        }
    }
}

Tree TreeOf(const std::wstring& folder) {
    Tree tree;
    ReadTree(folder, L"", tree);
    return tree;
}

std::wstring Describe(const Tree& tree) {
    std::wstring text;
    for (const auto& entry : tree) text += entry.first + L" ";
    return text;
}

std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    for (std::size_t start = 0, end = text.find(L'\n'); end != std::wstring::npos;
         start = end + 1, end = text.find(L'\n', start)) {
        lines.push_back(text.substr(start, end + 1 - start));
    }
    return lines;
}

std::wstring Replaced(std::wstring text, const std::wstring& from, const std::wstring& to) {
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class JournalCuts : public WorkerTest {
protected:
    // An earlier install with the user's own files beside and inside it.
    static void WriteEarlierInstall(const std::wstring& folder) {
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW((folder + L"bin").c_str(), nullptr));
        WriteBytes(folder + L"a.txt", "old a");
        WriteBytes(folder + L"bin\\b.txt", "old b");
        WriteBytes(folder + L"notes.txt", "the user's notes");
        WriteBytes(folder + L"bin\\mine.txt", "the user's own");
    }

    // The change of one journal line, made on the copy at `folder` as the
    // install made it on the original; `after` gives the new files' bytes.
    void MakeChange(const std::wstring& line, const std::wstring& folder, const Tree& after) {
        const JournalContents parsed = ParseJournal(line);
        if (parsed.committed) {
            RemoveTree(backups_);
            return;
        }
        ASSERT_EQ(parsed.entries.size(), 1u) << line;
        const JournalEntry& entry = parsed.entries[0];
        const std::wstring relative = entry.path.substr(folder.size());
        const auto newBytes = after.find(relative);
        const std::string bytes = newBytes != after.end() ? newBytes->second : "written in part";
        switch (entry.change) {
        case JournalChange::Folder: ASSERT_TRUE(::CreateDirectoryW(entry.path.c_str(), nullptr)); break;
        case JournalChange::BackupFolder: ASSERT_TRUE(framework::CreatePrivateFolder(entry.path)); break;
        case JournalChange::File: WriteBytes(entry.path, bytes); break;
        case JournalChange::Replaced: {
            const std::wstring copy = BackupCopyPath(backups_, entry.path);
            const std::wstring copyFolder = copy.substr(0, copy.find_last_of(L'\\'));
            ::CreateDirectoryW(copyFolder.c_str(), nullptr);
            ASSERT_TRUE(::MoveFileW(entry.path.c_str(), copy.c_str())) << entry.path;
            WriteBytes(entry.path, bytes);
            break;
        }
        default: break;
        }
    }

    std::wstring backups_;
};

TEST_F(JournalCuts, EveryCutRecoversToExactlyBeforeOrAfter) {
    // The install itself, with its journal recorded just before the commit.
    RemoveTree(install_);
    WriteEarlierInstall(install_);
    const Tree before = TreeOf(install_);
    WriteProductArchive({{"a.txt", "new a"},
                         {"c.txt", "new c"},
                         {"bin.dir", DirArchive({{"b.txt", "new b"}, {"sub.dir", DirArchive({{"d.txt", "d"}})}})},
                         {"new.dir", DirArchive({{"e.txt", "e"}})}});
    const std::wstring journal = workspace_ + kInstallJournalName;
    ASSERT_TRUE(Session().journal.Begin(journal));
    ASSERT_TRUE(Session().journal.ConfineTo(install_));
    std::wstring recorded;
    view_.afterEvent = [&](const std::wstring&) {
        std::wstring text;
        if (ReadJournalText(journal, text)) recorded = text;
    };
    RunWorker();
    ASSERT_TRUE(Session().worker.succeeded) << Session().worker.failureText;
    const Tree after = TreeOf(install_);
    ASSERT_NE(before, after);
    const std::vector<std::wstring> lines = LinesOf(recorded + kJournalCommittedLine);
    ASSERT_GE(lines.size(), 10u) << recorded;

    // Each instant, on a copy: the lines written so far, and the changes made.
    const std::wstring copy = root_ / L"copy\\";
    backups_ = copy + kBackupFolderName;
    struct Cut {
        std::size_t lines;    // whole lines written
        std::size_t changes;  // of which changes made
        bool halfLine;        // and half the next line
    };
    std::vector<Cut> cuts;
    for (std::size_t k = 0; k <= lines.size(); ++k) {
        if (k > 0) cuts.push_back({k, k - 1, false});
        cuts.push_back({k, k, false});
        if (k < lines.size()) cuts.push_back({k, k, true});
    }
    for (const Cut& cut : cuts) {
        SCOPED_TRACE("cut after " + std::to_string(cut.lines) + " lines, " + std::to_string(cut.changes) +
                     " changes" + (cut.halfLine ? ", half a line" : ""));
        RemoveTree(copy);
        WriteEarlierInstall(copy);
        const bool committed = cut.lines == lines.size();
        std::wstring text;
        for (std::size_t i = 0; i < cut.lines; ++i) text += Replaced(lines[i], install_, copy);
        if (cut.halfLine) {
            const std::wstring next = Replaced(lines[cut.lines], install_, copy);
            text += next.substr(0, next.size() / 2);
        }
        for (std::size_t i = 0; i < cut.changes && !committed; ++i) {
            MakeChange(Replaced(lines[i], install_, copy), copy, after);
        }
        if (committed) {
            // Every file in place: the folder as the install left it, its
            // copies still there unless the committed line's clean-up ran.
            RemoveTree(copy);
            WriteEarlierInstall(copy);
            for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
                const std::wstring line = Replaced(lines[i], install_, copy);
                const JournalContents parsed = ParseJournal(line);
                if (!parsed.entries.empty() && parsed.entries[0].change != JournalChange::File) {
                    MakeChange(line, copy, after);
                }
            }
            for (const auto& entry : after) {
                if (entry.second != "<folder>") WriteBytes(copy + entry.first, entry.second);
            }
            if (cut.changes == lines.size()) MakeChange(kJournalCommittedLine, copy, after);
        }
        WriteBytes(journal, std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));

        EXPECT_TRUE(RecoverInterruptedInstall(journal).complete);
        const Tree recovered = TreeOf(copy);
        EXPECT_TRUE(recovered == before || recovered == after) << Describe(recovered);
        EXPECT_EQ(recovered == after, committed) << Describe(recovered);
        EXPECT_FALSE(IsFile(journal));
    }
}

}  // namespace
}  // namespace norix::testing
