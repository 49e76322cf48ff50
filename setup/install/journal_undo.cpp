/*
 * Rolls an install back or finishes it from the parsed journal entries. UndoJournal first moves
 * the saved copies back through RestoreCopies, then goes through the entries from last to first,
 * deleting created files and folders. FinishJournal deletes the copies instead and adds up the
 * bytes of the files placed. Both go through a backup folder with WalkFiles, whose folder list,
 * deepest first, lets RemoveFolders empty the tree from the bottom up. What could not be restored
 * is gathered in the JournalResult by NoteFailure.
 */
#include "setup/install/journal_undo.h"

#include <windows.h>

#include <functional>
#include <set>
#include <vector>

#include "setup/common/install_log.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/folder_confinement.h"
#include "setup/framework/folder_security.h"
#include "setup/framework/handles.h"
#include "setup/framework/text_utils.h"

namespace norix::setup {

namespace {

using framework::Confined;
using framework::ExtendedLengthPath;
using framework::FolderConfinement;

// The folder that holds `folder` (both ending in a backslash).
std::wstring ParentFolder(const std::wstring& folder) {
    // The search starts before the closing backslash, which would otherwise be the one found: for
    // "C:\App\Backup\" (14 characters) it starts at index 12, finds index 6 and yields "C:\App\".
    const std::size_t slash = folder.find_last_of(L'\\', folder.size() >= 2 ? folder.size() - 2 : 0);
    return slash == std::wstring::npos ? L"" : folder.substr(0, slash + 1);
}

}  // namespace

const wchar_t kRefusedOutside[] = L"refused, outside the install folder: ";
const wchar_t kRefusedLink[] = L"refused, behind a link: ";

bool AllowedByConfinement(const FolderConfinement& confinement, const std::wstring& path) {
    switch (confinement.Check(path)) {
    case Confined::Inside: return true;
    case Confined::Outside: LogLine({kRefusedOutside, path}); return false;
    case Confined::BehindLink: LogLine({kRefusedLink, path}); return false;
    }
    // A value outside the three cases counts as a refusal.
    return false;
}

namespace {

// Keeps the path and error of the first failure only; later calls find `complete` already false
// and change nothing.
void NoteFailure(JournalResult& outcome, const std::wstring& path, unsigned long error) {
    if (outcome.complete) {
        outcome.failedPath = path;
        outcome.error = error;
    }
    outcome.complete = false;
}

// Visits every file below `folder` by its path relative to it, and lists the
// sub-folders, the deepest first. Links and junctions are neither visited
// nor entered.
void WalkFiles(const std::wstring& folder, const std::wstring& relative,
               const std::function<void(const std::wstring&)>& visit, std::vector<std::wstring>& subFolders) {
    // The whole listing first: moving files out while enumerating could disturb it.
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
    {
        // The inner block ends the enumeration before any sub-folder is entered or file visited,
        // so no search handle is still open on a folder that is about to be emptied and removed.
        WIN32_FIND_DATAW entry{};
        framework::FindHandle find(::FindFirstFileW(ExtendedLengthPath(folder + relative + L"*").c_str(), &entry));
        if (!find) return;
        do {
            const std::wstring found = entry.cFileName;
            if (found == L"." || found == L"..") continue;
            const std::wstring name = relative + found;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                // A link left out of both lists stays where it is, so the folder holding it is not
                // empty and RemoveDirectoryW will leave that folder too.
                LogLine({kRefusedLink, folder + name});
            } else {
                ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? folders : files).push_back(name);
            }
        } while (::FindNextFileW(find.Get(), &entry));
    }
    for (const std::wstring& name : folders) {
        WalkFiles(folder, name + L"\\", visit, subFolders);
        // Added after the recursive call, so "a\b\" comes before "a\"; RemoveDirectoryW takes only
        // empty folders and needs this order.
        subFolders.push_back(folder + name + L"\\");
    }
    for (const std::wstring& name : files) visit(name);
}

void RemoveFolders(const std::vector<std::wstring>& folders) {
    for (const std::wstring& folder : folders) ::RemoveDirectoryW(ExtendedLengthPath(folder).c_str());
}

// Puts every copy in `backupFolder` back in its place.
void RestoreCopies(const JournalEntry& backups, JournalResult& outcome) {
    if (!framework::DirectoryExists(backups.path)) return;  // never made, or already gone
    if (!IsOwnBackupFolder(backups.path)) {
        NoteFailure(outcome, backups.path, ERROR_ACCESS_DENIED);
        return;
    }
    // The tree below the backup folder mirrors the tree beside it: with backups in
    // "C:\App\Backup\", the copy "bin\a.dll" goes back to "C:\App\bin\a.dll".
    const std::wstring base = ParentFolder(backups.path);
    const FolderConfinement confinement(backups.root);
    std::vector<std::wstring> subFolders;
    bool allBack = true;
    WalkFiles(
        backups.path, L"",
        [&](const std::wstring& relative) {
            const std::wstring target = base + relative;
            if (!AllowedByConfinement(confinement, target)) {
                allBack = false;
                NoteFailure(outcome, target, ERROR_ACCESS_DENIED);
                return;
            }
            // Replacing whatever the install put there; a copy whose file
            // cannot be put back (in use, say) stays where it is.
            if (::MoveFileExW(ExtendedLengthPath(backups.path + relative).c_str(), ExtendedLengthPath(target).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
                LogLine({L"restored: ", target});
            } else {
                // Read before anything is logged, as later system calls may overwrite the thread's
                // last error.
                const DWORD error = ::GetLastError();
                LogFailure({L"restore ", target}, error);
                allBack = false;
                NoteFailure(outcome, target, error);
            }
        },
        subFolders);
    // One copy left behind keeps the whole backup tree, emptied sub-folders included.
    if (!allBack) return;
    // The backup folder itself goes last, since it can be empty only after its sub-folders are
    // gone.
    subFolders.push_back(backups.path);
    RemoveFolders(subFolders);
}

// Deletes a committed install's copies, and their folder.
void DeleteCopies(const JournalEntry& backups) {
    // A failed DeleteFileW is passed over here: the copy stays, and with it the folders above it,
    // which RemoveDirectoryW will not take while they hold something.
    if (!framework::DirectoryExists(backups.path) || !IsOwnBackupFolder(backups.path)) return;
    std::vector<std::wstring> subFolders;
    WalkFiles(
        backups.path, L"",
        [&](const std::wstring& relative) { ::DeleteFileW(ExtendedLengthPath(backups.path + relative).c_str()); },
        subFolders);
    subFolders.push_back(backups.path);
    RemoveFolders(subFolders);
}

// The bytes of `path` as it lies on the disk; 0 when it is gone.
std::uint64_t FileBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(ExtendedLengthPath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return 0;
    }
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. A high
    // part of 1 and a low part of 5 give 4294967301.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

// RestoreCopies and DeleteCopies ask this before they walk the folder; on false, the first records
// an access-denied failure and the second leaves the folder alone.
bool IsOwnBackupFolder(const std::wstring& folder) {
    if (framework::FolderEntry(folder).IsPrivate()) return true;
    LogLine({L"refused, not private: ", folder});
    return false;
}

std::wstring BackupCopyPath(const std::wstring& backupFolder, const std::wstring& file) {
    const std::wstring base = ParentFolder(backupFolder);
    // The file's path must be longer than the base, so the base folder itself gets no copy path.
    // With backups in "C:\App\Backup\", "C:\App\bin\a.dll" gives "C:\App\Backup\bin\a.dll", the
    // mapping that RestoreCopies reverses.
    if (base.empty() || file.size() <= base.size() || !framework::StartsWithIgnoreCase(file, base)) return L"";
    return backupFolder + file.substr(base.size());
}

JournalResult UndoJournal(const JournalContents& journal) {
    JournalResult outcome;
    // Copies go back before any folder is removed: a backup folder still standing would keep the
    // folder around it from being empty.
    for (const JournalEntry& entry : journal.entries) {
        if (entry.change == JournalChange::BackupFolder) RestoreCopies(entry, outcome);
    }
    // A folder the journal names twice, made once: its "existed" line comes
    // after the line that did not make it.
    std::set<std::wstring> existed;
    // Going backwards reaches a folder's "existed" line before the "folder" line it follows, and
    // later changes, such as files put into a folder, before the folder itself.
    for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
        const FolderConfinement confinement(entry->root);
        const std::wstring path = ExtendedLengthPath(entry->path);
        switch (entry->change) {
        case JournalChange::File:
            // A file that is refused or cannot be deleted, perhaps because it is already gone,
            // leaves `outcome` as it was; only RestoreCopies records failures.
            if (AllowedByConfinement(confinement, entry->path) && ::DeleteFileW(path.c_str())) {
                LogLine({L"removed: ", entry->path});
            }
            break;
        case JournalChange::FolderExisted: existed.insert(framework::UpperCase(entry->path)); break;
        case JournalChange::Folder:
            // Upper-cased on both sides, so spellings of a path that differ only in case match.
            if (existed.count(framework::UpperCase(entry->path)) != 0) break;
            if (AllowedByConfinement(confinement, entry->path) && ::RemoveDirectoryW(path.c_str())) {
                LogLine({L"removed folder: ", entry->path});
            }
            break;
        // Root acts only through each entry's `root`, BackupFolder was handled by the first loop,
        // and a Replaced file came back with the walk of its backup folder.
        default: break;
        }
    }
    return outcome;
}

JournalResult FinishJournal(const JournalContents& journal) {
    JournalResult outcome;
    std::set<std::wstring> counted;
    for (const JournalEntry& entry : journal.entries) {
        if (entry.change == JournalChange::BackupFolder) DeleteCopies(entry);
        if (entry.change != JournalChange::File && entry.change != JournalChange::Replaced) continue;
        // A file may be written more than once; it counts once.
        if (!counted.insert(framework::UpperCase(entry.path)).second) continue;
        // The size is the one on the disk now, so a file that has since gone adds 0.
        outcome.placedBytes += FileBytes(entry.path);
    }
    return outcome;
}

}  // namespace norix::setup
