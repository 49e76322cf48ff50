// The install journal's file, line by line (install_journal.h draws it): the
// words of its lines, how a line is written, and how a journal left on the
// disk is read back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace norix::setup {

enum class JournalChange {
    Root,           // the folder that every later change stays inside
    Folder,         // a folder the install created
    FolderExisted,  // the folder of the line before was there already: it is not the install's
    BackupFolder,   // the private folder of the replaced files
    File,           // a file the install created where none was
    Replaced,       // a file that was there, moved into the backup folder
};

// One line: the word, a tab, the path and the line end.
std::wstring JournalLine(JournalChange change, const std::wstring& path);
extern const wchar_t kJournalCommittedLine[];

struct JournalEntry {
    JournalChange change;
    std::wstring path;
    std::wstring root;  // the last Root line's folder before this entry; empty before any
};

struct JournalContents {
    std::vector<JournalEntry> entries;  // in the order written
    bool committed = false;             // the committed line is its last
};

// The complete lines of `text`. A line cut short by the end of a run (no line
// end) and a line of a word it does not know are passed over.
JournalContents ParseJournal(const std::wstring& text);

// The whole journal file at `path`, as UTF-16; false when it cannot be read.
bool ReadJournalText(const std::wstring& path, std::wstring& text);

}  // namespace norix::setup
