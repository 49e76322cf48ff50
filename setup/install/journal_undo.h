// Carrying out a journal read back from the disk (journal_lines.h): a
// committed one loses the copies of the replaced files, any other is undone.
// Every step goes through the confinement of its entry's root
// (framework/folder_confinement.h): a step that would follow a link, or
// leave the root, is refused and logged, and the rest goes on.
#pragma once

#include <cstdint>
#include <string>

#include "setup/framework/folder_confinement.h"
#include "setup/install/install_journal.h"
#include "setup/install/journal_lines.h"

namespace norix::setup {

// The log's words for a refused step, before the path.
extern const wchar_t kRefusedOutside[];
extern const wchar_t kRefusedLink[];

// Whether a step may act on `path`; a refusal is logged with its reason.
bool AllowedByConfinement(const framework::FolderConfinement& confinement, const std::wstring& path);

// A backup folder as the setup makes it: a plain folder that only the
// administrators may change. False, logged, for anything else.
bool IsOwnBackupFolder(const std::wstring& folder);

// Where a replaced file's copy lies: the same path below the backup folder
// as the file's below the folder that holds the backup folder. Empty when the
// file is not below that folder.
std::wstring BackupCopyPath(const std::wstring& backupFolder, const std::wstring& file);

// Undoes an uncommitted journal: every copy in its backup folders goes back
// to its place (whether or not its line reached the disk), then the files
// and folders it created go, newest first (a folder only when empty), and
// the backup folders go once empty. Each step is logged.
JournalResult UndoJournal(const JournalContents& journal);

// Finishes a committed journal: its backup folders go with what they hold.
JournalResult FinishJournal(const JournalContents& journal);

}  // namespace norix::setup
