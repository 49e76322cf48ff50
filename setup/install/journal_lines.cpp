/*
 * Turns journal changes into text lines and back, with the one table kWords serving both
 * directions. Reading takes two steps: ReadJournalText loads the file into a string, and
 * ParseJournal cuts that string into entries without touching the disk. Each entry is stamped with
 * the root in force at its line, so later code can judge it by itself.
 */
#include "setup/install/journal_lines.h"

#include <windows.h>

#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"

namespace norix::setup {

const wchar_t kJournalCommittedLine[] = L"committed\n";

namespace {

struct JournalWord {
    JournalChange change;
    const wchar_t* word;
};

const JournalWord kWords[] = {
    {JournalChange::Root, L"root"},
    {JournalChange::Folder, L"folder"},
    {JournalChange::FolderExisted, L"existed"},
    {JournalChange::BackupFolder, L"backups"},
    {JournalChange::File, L"file"},
    {JournalChange::Replaced, L"replaced"},
};

const wchar_t* WordOf(JournalChange change) {
    for (const JournalWord& word : kWords) {
        if (word.change == change) return word.word;
    }
    // Reached only for a change missing from kWords; ParseJournal knows no empty word and would
    // drop such a line.
    return L"";
}

bool ChangeOf(const std::wstring& word, JournalChange& change) {
    for (const JournalWord& known : kWords) {
        if (word == known.word) {
            change = known.change;
            return true;
        }
    }
    return false;
}

}  // namespace

std::wstring JournalLine(JournalChange change, const std::wstring& path) {
    // The parentheses build a std::wstring first, as two plain character pointers cannot be added.
    return WordOf(change) + (L"\t" + path) + L"\n";
}

JournalContents ParseJournal(const std::wstring& text) {
    JournalContents contents;
    const std::wstring committed = kJournalCommittedLine;
    std::wstring root;
    std::size_t start = 0;
    for (std::size_t end = text.find(L'\n'); end != std::wstring::npos;
         start = end + 1, end = text.find(L'\n', start)) {
        contents.committed = false;
        const std::size_t tab = text.find(L'\t', start);
        // Without any further tab the search gives npos, and a tab past `end` belongs to a later
        // line; both mean this line has none.
        if (tab >= end) {
            // The committed line counts only as the journal's last.
            contents.committed = text.compare(start, end + 1 - start, committed) == 0 && end + 1 == text.size();
            continue;
        }
        JournalChange change;
        if (!ChangeOf(text.substr(start, tab - start), change)) continue;
        std::wstring path = text.substr(tab + 1, end - tab - 1);
        if (path.empty()) continue;
        // Set before the push, so a Root entry carries its own path as its root.
        if (change == JournalChange::Root) root = path;
        contents.entries.push_back({change, std::move(path), root});
    }
    return contents;
}

bool ReadJournalText(const std::wstring& path, std::wstring& text) {
    text.clear();
    // The journal of this run may be open for writing meanwhile.
    const framework::FileHandle file(::CreateFileW(framework::ExtendedLengthPath(path).c_str(), GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    wchar_t buffer[8192];
    DWORD got = 0;
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        // ReadFile counts bytes and append counts characters: a full buffer is 16384 bytes, 8192
        // characters.
        text.append(buffer, got / sizeof(wchar_t));
    }
    return true;
}

}  // namespace norix::setup
