#include "setup/install/install_journal.h"

#include <windows.h>

#include <string>

#include "setup/common/install_log.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/folder_security.h"
#include "setup/framework/text_utils.h"
#include "setup/install/journal_undo.h"

namespace norix::setup {

const wchar_t kInstallJournalName[] = L"install.journal";
const wchar_t kBackupFolderName[] = L"~norix-replaced\\";

namespace {

using framework::ExtendedLengthPath;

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

}  // namespace

bool InstallJournal::Write(const std::wstring& text) {
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    return ::WriteFile(file_.Get(), text.data(), bytes, &written, nullptr) && written == bytes;
}

// Handed to the system before the change it names is made: a change the
// journal does not know of could not be undone after a kill.
bool InstallJournal::Record(JournalChange change, const std::wstring& path) {
    if (Write(JournalLine(change, path))) return true;
    const DWORD error = ::GetLastError();
    LogFailure({L"write ", path_}, error);
    ::SetLastError(error != 0 ? error : ERROR_WRITE_FAULT);
    return false;
}

// On the disk, not only handed to the system: what a power cut must not take.
bool InstallJournal::Flush() { return ::FlushFileBuffers(file_.Get()) != FALSE; }

bool InstallJournal::InWorkspace(const std::wstring& path) const {
    return path.size() > workspace_.size() && framework::StartsWithIgnoreCase(path, workspace_);
}

// False, with an error for GetLastError and a line in the log, when a step
// on `path` would follow a link or leave the install folder.
bool InstallJournal::Confined(const std::wstring& path) const {
    if (AllowedByConfinement(confinement_, path)) return true;
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

// The backup folder, made private before the first file moves into it. One
// that is there already must be the setup's own: anything else in its place
// (a user's folder, a link) is refused.
bool InstallJournal::MakeBackupFolder() {
    if (backupFolderMade_) return true;
    if (backupFolder_.empty() || !Confined(backupFolder_)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!Record(JournalChange::BackupFolder, backupFolder_)) return false;
    // After a power cut the next run finds the copies through this line alone.
    if (!Flush()) return false;
    const std::wstring folder = ExtendedLengthPath(backupFolder_);
    if (!framework::CreatePrivateFolder(folder) && !IsOwnBackupFolder(backupFolder_)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
    backupFolderMade_ = true;
    return true;
}

// The folders between the backup folder and `copy`, made where missing; they
// take the backup folder's access list.
bool InstallJournal::MakeCopyFolders(const std::wstring& copy) const {
    for (std::size_t slash = copy.find(L'\\', backupFolder_.size()); slash != std::wstring::npos;
         slash = copy.find(L'\\', slash + 1)) {
        const std::wstring folder = ExtendedLengthPath(copy.substr(0, slash));
        if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

// The replacing files on the disk before their copies may go.
bool InstallJournal::FlushReplacingFiles() const {
    for (const std::wstring& path : replaced_) {
        const framework::FileHandle file(::CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_WRITE,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        // A replacing file that has gone since (a directory archive, expanded
        // and deleted) has nothing to flush.
        if (file && !::FlushFileBuffers(file.Get())) return false;
    }
    return true;
}

void InstallJournal::Reset() {
    file_.Reset();
    path_.clear();
    workspace_.clear();
    confinement_ = framework::FolderConfinement{};
    backupFolder_.clear();
    backupFolderMade_ = false;
    written_.clear();
    madeFolders_.clear();
    replaced_.clear();
}

JournalResult InstallJournal::CloseAndConclude() {
    const std::wstring path = path_;
    Reset();
    return Conclude(path);
}

bool InstallJournal::Begin(const std::wstring& path) {
    Reset();
    path_ = path;
    workspace_ = path.substr(0, path.find_last_of(L'\\') + 1);
    // Readers may look (the workspace is the administrators' alone); nobody else writes.
    file_.Reset(::CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return IsOpen();
}

bool InstallJournal::ConfineTo(const std::wstring& installFolder) {
    if (!IsOpen()) return true;
    std::wstring folder = framework::NormalisedFullPath(installFolder);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    if (!Record(JournalChange::Root, folder)) return false;
    confinement_ = framework::FolderConfinement(folder);
    backupFolder_ = folder + kBackupFolderName;
    return true;
}

bool InstallJournal::PrepareFileForWriting(const std::wstring& written) {
    if (!IsOpen()) return true;
    // One spelling for each file, as the backup folder and the confinement see it.
    const std::wstring path = framework::NormalisedFullPath(written);
    if (InWorkspace(path)) return true;
    if (!Confined(path)) return false;
    // Written before by this install: its own to replace, and already known.
    if (!written_.insert(framework::UpperCase(path)).second) return true;
    // In a folder the install made, a file it has not written is new: no
    // look at the disk, which costs Wine a search of the whole folder.
    const std::wstring folder = framework::UpperCase(path.substr(0, path.find_last_of(L'\\') + 1));
    const DWORD attributes = madeFolders_.count(folder) != 0 ? INVALID_FILE_ATTRIBUTES
                                                             : ::GetFileAttributesW(ExtendedLengthPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // Nothing there, or something the file cannot replace, which creating it will tell.
        return Record(JournalChange::File, path);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const std::wstring copy = BackupCopyPath(backupFolder_, path);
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
    replaced_.push_back(path);
    return true;
}

bool InstallJournal::CreateFolder(const std::wstring& path) {
    if (IsOpen() && !Record(JournalChange::Folder, path)) return false;
    if (!::CreateDirectoryW(ExtendedLengthPath(path).c_str(), nullptr)) {
        const DWORD error = ::GetLastError();
        // The line above must not make a rollback remove a folder that was there.
        if (IsOpen()) Record(JournalChange::FolderExisted, path);
        LogFailure({L"folder ", path}, error);
        ::SetLastError(error);
        return false;
    }
    LogLine({L"folder: ", path});
    if (IsOpen()) {
        std::wstring made = framework::UpperCase(framework::NormalisedFullPath(path));
        if (made.back() != L'\\') made += L'\\';
        madeFolders_.insert(std::move(made));
    }
    return true;
}

bool InstallJournal::Commit(std::uint64_t& placedBytes) {
    placedBytes = 0;
    if (!IsOpen()) return true;
    LARGE_INTEGER end{};
    const bool committed = FlushReplacingFiles() && ::SetFilePointerEx(file_.Get(), {}, &end, FILE_CURRENT) &&
                           Write(kJournalCommittedLine) && Flush();
    if (!committed) {
        const DWORD error = ::GetLastError();
        LogFailure({L"commit ", path_}, error);
        // A committed line that reached the file in part or whole must not
        // make the rollback finish the install instead.
        ::SetFilePointerEx(file_.Get(), end, nullptr, FILE_BEGIN);
        ::SetEndOfFile(file_.Get());
        ::SetLastError(error != 0 ? error : ERROR_WRITE_FAULT);
        return false;
    }
    placedBytes = CloseAndConclude().placedBytes;
    return true;
}

JournalResult InstallJournal::RollBack() {
    if (!IsOpen()) return JournalResult{};
    return CloseAndConclude();
}

JournalResult RecoverInterruptedInstall(const std::wstring& path) {
    if (::GetFileAttributesW(ExtendedLengthPath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return JournalResult{};
    LogLine({L"an earlier run's journal: ", path});
    return Conclude(path);
}

}  // namespace norix::setup
