#include "setup/install/install_journal.h"

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "setup/common/install_log.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/folder_confinement.h"
#include "setup/framework/folder_security.h"
#include "setup/framework/handles.h"
#include "setup/framework/text_utils.h"
#include "setup/install/journal_lines.h"
#include "setup/install/journal_undo.h"

namespace norix::setup {

const wchar_t kInstallJournalName[] = L"install.journal";
const wchar_t kBackupFolderName[] = L"~norix-replaced\\";

namespace {

using framework::ExtendedLengthPath;

// The open journal. Only the install worker or the main thread uses it at any
// one time (see the header).
struct OpenJournal {
    std::wstring path;
    std::wstring workspace;  // the journal's folder: files there are the setup's own
    framework::FileHandle file;
    framework::FolderConfinement confinement;
    std::wstring backupFolder;  // empty until the install folder is known
    bool backupFolderMade = false;
    // Upper-cased paths of the files this install wrote: written again, they
    // are its own to replace.
    std::set<std::wstring> written;
    // Upper-cased paths, ending in a backslash, of the folders it made: what
    // lies in them it wrote itself.
    std::set<std::wstring> madeFolders;
    std::vector<std::wstring> replaced;  // the files that replaced one that was there
};

OpenJournal Journal;

bool JournalOpen() { return Journal.file.Valid(); }

bool WriteJournal(const std::wstring& text) {
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    return ::WriteFile(Journal.file.Get(), text.data(), bytes, &written, nullptr) && written == bytes;
}

// Handed to the system before the change it names is made: a change the
// journal does not know of could not be undone after a kill.
bool Record(JournalChange change, const std::wstring& path) {
    if (WriteJournal(JournalLine(change, path))) return true;
    const DWORD error = ::GetLastError();
    LogFailure({L"write ", Journal.path}, error);
    ::SetLastError(error != 0 ? error : ERROR_WRITE_FAULT);
    return false;
}

// On the disk, not only handed to the system: what a power cut must not take.
bool FlushJournal() { return ::FlushFileBuffers(Journal.file.Get()) != FALSE; }

bool InWorkspace(const std::wstring& path) {
    return path.size() > Journal.workspace.size() && framework::StartsWithIgnoreCase(path, Journal.workspace);
}

// False, with an error for GetLastError and a line in the log, when a step
// on `path` would follow a link or leave the install folder.
bool Confined(const std::wstring& path) {
    if (AllowedByConfinement(Journal.confinement, path)) return true;
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

// The backup folder, made private before the first file moves into it. One
// that is there already must be the setup's own: anything else in its place
// (a user's folder, a link) is refused.
bool MakeBackupFolder() {
    if (Journal.backupFolderMade) return true;
    if (Journal.backupFolder.empty() || !Confined(Journal.backupFolder)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!Record(JournalChange::BackupFolder, Journal.backupFolder)) return false;
    // After a power cut the next run finds the copies through this line alone.
    if (!FlushJournal()) return false;
    const std::wstring folder = ExtendedLengthPath(Journal.backupFolder);
    if (!framework::CreatePrivateFolder(folder) && !IsOwnBackupFolder(Journal.backupFolder)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
    Journal.backupFolderMade = true;
    return true;
}

// The folders between the backup folder and `copy`, made where missing; they
// take the backup folder's access list.
bool MakeCopyFolders(const std::wstring& copy) {
    for (std::size_t slash = copy.find(L'\\', Journal.backupFolder.size()); slash != std::wstring::npos;
         slash = copy.find(L'\\', slash + 1)) {
        const std::wstring folder = ExtendedLengthPath(copy.substr(0, slash));
        if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

// Moves the file at `path` to `copy`. Across volumes (a folder of the install
// folder that is another volume's mount point) the file is copied and then
// deleted; a file that cannot be deleted is in use, and its copy goes again.
bool MoveAside(const std::wstring& path, const std::wstring& copy) {
    const std::wstring from = ExtendedLengthPath(path);
    const std::wstring to = ExtendedLengthPath(copy);
    if (::MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
    if (::GetLastError() != ERROR_NOT_SAME_DEVICE) return false;
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) return false;
    if (::GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    ::DeleteFileW(to.c_str());
    ::SetLastError(ERROR_SHARING_VIOLATION);
    return false;
}

// The replacing files on the disk before their copies may go.
bool FlushReplacingFiles() {
    for (const std::wstring& path : Journal.replaced) {
        const framework::FileHandle file(::CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_WRITE,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        // A replacing file that has gone since (a directory archive, expanded
        // and deleted) has nothing to flush.
        if (file && !::FlushFileBuffers(file.Get())) return false;
    }
    return true;
}

// Carries out the journal at `path`, and deletes it unless something could
// not be put back.
JournalResult Conclude(const std::wstring& path) {
    std::wstring text;
    if (!ReadJournalText(path, text)) return JournalResult{};
    const JournalContents contents = ParseJournal(text);
    const JournalResult outcome = contents.committed ? FinishJournal(contents) : UndoJournal(contents);
    if (outcome.complete) ::DeleteFileW(ExtendedLengthPath(path).c_str());
    return outcome;
}

JournalResult CloseAndConclude() {
    Journal.file.Reset();
    const std::wstring path = Journal.path;
    Journal = OpenJournal{};
    return Conclude(path);
}

}  // namespace

bool BeginInstallJournal(const std::wstring& path) {
    Journal = OpenJournal{};
    Journal.path = path;
    Journal.workspace = path.substr(0, path.find_last_of(L'\\') + 1);
    // Readers may look (the workspace is the administrators' alone); nobody else writes.
    Journal.file.Reset(::CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return JournalOpen();
}

bool ConfineInstallTo(const std::wstring& installFolder) {
    if (!JournalOpen()) return true;
    std::wstring folder = framework::NormalisedFullPath(installFolder);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    if (!Record(JournalChange::Root, folder)) return false;
    Journal.confinement = framework::FolderConfinement(folder);
    Journal.backupFolder = folder + kBackupFolderName;
    return true;
}

bool PrepareFileForWriting(const std::wstring& written) {
    if (!JournalOpen()) return true;
    // One spelling for each file, as the backup folder and the confinement see it.
    const std::wstring path = framework::NormalisedFullPath(written);
    if (InWorkspace(path)) return true;
    if (!Confined(path)) return false;
    // Written before by this install: its own to replace, and already known.
    if (!Journal.written.insert(framework::UpperCase(path)).second) return true;
    // In a folder the install made, a file it has not written is new: no
    // look at the disk, which costs Wine a search of the whole folder.
    const std::wstring folder = framework::UpperCase(path.substr(0, path.find_last_of(L'\\') + 1));
    const DWORD attributes = Journal.madeFolders.count(folder) != 0
                                 ? INVALID_FILE_ATTRIBUTES
                                 : ::GetFileAttributesW(ExtendedLengthPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // Nothing there, or something the file cannot replace, which creating it will tell.
        return Record(JournalChange::File, path);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const std::wstring copy = BackupCopyPath(Journal.backupFolder, path);
    if (copy.empty()) {
        LogLine({kRefusedOutside, path});
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!MakeBackupFolder() || !MakeCopyFolders(copy) || !Record(JournalChange::Replaced, path)) return false;
    // Without delete sharing, a program that has the file open keeps it from
    // moving: a file in use is found here, before anything of it changed.
    // Its journal line then names a file whose copy does not exist, and
    // undoing it leaves the file where it is.
    if (!MoveAside(path, copy)) return false;
    Journal.replaced.push_back(path);
    return true;
}

bool CreateFolderThroughJournal(const std::wstring& path) {
    if (JournalOpen() && !Record(JournalChange::Folder, path)) return false;
    if (!::CreateDirectoryW(ExtendedLengthPath(path).c_str(), nullptr)) {
        const DWORD error = ::GetLastError();
        // The line above must not make a rollback remove a folder that was there.
        if (JournalOpen()) Record(JournalChange::FolderExisted, path);
        LogFailure({L"folder ", path}, error);
        ::SetLastError(error);
        return false;
    }
    LogLine({L"folder: ", path});
    if (JournalOpen()) {
        std::wstring made = framework::UpperCase(framework::NormalisedFullPath(path));
        if (made.back() != L'\\') made += L'\\';
        Journal.madeFolders.insert(std::move(made));
    }
    return true;
}

bool CommitInstall(std::uint64_t& placedBytes) {
    placedBytes = 0;
    if (!JournalOpen()) return true;
    LARGE_INTEGER end{};
    const bool committed = FlushReplacingFiles() && ::SetFilePointerEx(Journal.file.Get(), {}, &end, FILE_CURRENT) &&
                           WriteJournal(kJournalCommittedLine) && FlushJournal();
    if (!committed) {
        const DWORD error = ::GetLastError();
        LogFailure({L"commit ", Journal.path}, error);
        // A committed line that reached the file in part or whole must not
        // make the rollback finish the install instead.
        ::SetFilePointerEx(Journal.file.Get(), end, nullptr, FILE_BEGIN);
        ::SetEndOfFile(Journal.file.Get());
        ::SetLastError(error != 0 ? error : ERROR_WRITE_FAULT);
        return false;
    }
    placedBytes = CloseAndConclude().placedBytes;
    return true;
}

JournalResult RollBackInstall() {
    if (!JournalOpen()) return JournalResult{};
    return CloseAndConclude();
}

JournalResult RecoverInterruptedInstall(const std::wstring& path) {
    if (::GetFileAttributesW(ExtendedLengthPath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return JournalResult{};
    LogLine({L"an earlier run's journal: ", path});
    return Conclude(path);
}

}  // namespace norix::setup
