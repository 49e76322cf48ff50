// What an install changes on disk, written down before each change, so that a
// failed or stopped install can put the disk back as it was, and the next run
// of the setup can do so for one that was killed or lost its power.
//
// The journal is a file in the workspace, one UTF-16 line per change, each
// handed to the system before the change it names is made (journal_lines.h):
//   root <TAB> folder        every change below stays inside this folder
//   folder <TAB> path        a folder the install created
//   existed <TAB> path       the folder of the line before was there already
//   backups <TAB> path       the private folder for replaced files
//   file <TAB> path          a file the install created where none was
//   replaced <TAB> path      a file that was there, moved into the backups
//   committed                every file was in place; the copies may go
// Paths are full, in the form "C:\..." or "\\server\share\...".
//
// A replaced file is moved, not copied, to the same path below the backup
// folder (kBackupFolderName, made in the install folder with an access list
// that only the administrators may write to) as it had below the install
// folder: on the same drive that costs neither time nor space, a file that is
// in use or read-only is found before it is touched, and the folder tells by
// itself what goes back where.
//
// What survives what:
// - a kill: the system has every line handed to it, so the next run finds the
//   folder exactly as before (undone) or exactly as after (committed);
// - a power cut: the backups line is on the disk before the first file moves,
//   the replacing files and then the committed line are on the disk before
//   the first copy goes, so no file that was there is lost; the next run puts
//   every copy back that a journal without its committed line left;
// - a copy that cannot be put back (its file is held open): the copy and the
//   journal stay, and the next run tries again before anything else.
//
// Every step on a path (moving aside, deleting, putting back) first asks the
// install folder's confinement (framework/folder_confinement.h): a path that
// lies behind a link or junction inside the install folder, or outside it,
// is refused and logged. Paths past MAX_PATH take the "\\?\" forms.
//
// The install session owns the run's journal (install_session.h); the main
// thread and the install worker use it, never both at once (the worker has it
// between its start and its end).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "setup/framework/folder_confinement.h"
#include "setup/framework/handles.h"
#include "setup/install/journal_lines.h"

namespace norix::setup {

// The journal's file in the workspace, and the folder of the replaced files in
// the install folder.
extern const wchar_t kInstallJournalName[];
extern const wchar_t kBackupFolderName[];

// What undoing or finishing a journal came to.
struct JournalResult {
    bool complete = true;     // false: a file could not be put back; the journal stays
    std::wstring failedPath;  // the first file that could not be put back
    unsigned long error = 0;  // the system's error for it
    // Finishing only: the bytes of the files the install placed that are
    // still there, each once (a directory archive, expanded and deleted,
    // counts nothing).
    std::uint64_t placedBytes = 0;
};

// One run's journal. Until Begin succeeds, and again once it has been
// committed or rolled back, no journal is open: the install then goes on
// without one, as every member below does.
class InstallJournal {
public:
    InstallJournal() = default;
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    // Starts this run's journal at `path` in the workspace, replacing any file
    // there (a journal open before is left as it lies). Files in the workspace
    // are the setup's own and are not journalled. False when it cannot be
    // created.
    bool Begin(const std::wstring& path);

    bool IsOpen() const { return file_.Valid(); }

    // The install folder is known: every later change stays inside it, and
    // replaced files go to its backup folder. The folders made for it before
    // (CreateFolder) need not lie inside it.
    bool ConfineTo(const std::wstring& installFolder);

    // Before a file is created at `path` (replacing any file there). A file in
    // its place is moved into the backup folder, unless this install wrote it;
    // false, with the system's error for GetLastError, when it is read-only,
    // cannot be moved (it is in use, say), lies behind a link or outside the
    // install folder, or the journal cannot be written. Without a journal: true.
    bool PrepareFileForWriting(const std::wstring& path);

    // Creates the folder `path`, journalled and logged. False, with the
    // system's error for GetLastError, when it cannot be made (a folder that is
    // there already included) or the journal cannot be written.
    bool CreateFolder(const std::wstring& path);

    // Every file is in place: the replacing files are written through to the
    // disk, then the committed line; the copies are deleted and the journal
    // ends. False, with the system's error for GetLastError, when the committed
    // line cannot be written: the journal stays open and uncommitted, for
    // RollBack. `placedBytes` gets the bytes of the files the install placed,
    // as they lie on the disk now; 0 without a journal.
    bool Commit(std::uint64_t& placedBytes);

    // Undoes every change of an open journal: replaced files come back, created
    // files and folders go (a folder only when empty). Each step is logged. The
    // journal ends, and its file goes unless the result is incomplete.
    JournalResult RollBack();

private:
    bool Write(const std::wstring& text);
    bool Record(JournalChange change, const std::wstring& path);
    bool Flush();
    bool InWorkspace(const std::wstring& path) const;
    bool Confined(const std::wstring& path) const;
    bool MakeBackupFolder();
    bool MakeCopyFolders(const std::wstring& copy) const;
    bool FlushReplacingFiles() const;
    void Reset();
    JournalResult CloseAndConclude();

    std::wstring path_;
    std::wstring workspace_;  // the journal's folder: files there are the setup's own
    framework::FileHandle file_;
    framework::FolderConfinement confinement_;
    std::wstring backupFolder_;  // empty until the install folder is known
    bool backupFolderMade_ = false;
    // Upper-cased paths of the files this install wrote: written again, they
    // are its own to replace.
    std::set<std::wstring> written_;
    // Upper-cased paths, ending in a backslash, of the folders it made: what
    // lies in them it wrote itself.
    std::set<std::wstring> madeFolders_;
    std::vector<std::wstring> replaced_;  // the files that replaced one that was there
};

// At start-up, before the workspace is used: a journal left at `path` by a run
// that ended without committing or rolling back is carried out, committed or
// undone as far as it got, and deleted unless the result is incomplete. A
// missing journal is complete.
JournalResult RecoverInterruptedInstall(const std::wstring& path);

}  // namespace norix::setup
