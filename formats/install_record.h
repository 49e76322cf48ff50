// What one install placed, written at its commit into the install folder
// (kInstallRecordName) and read by the uninstaller, which removes what it
// lists and nothing else, and by the next install of the brand, which removes
// what the old product had and the new one lacks.
//
// The record is UTF-16LE text behind a byte order mark, one line per item,
// each ended by LF; the fields of a line are separated by TABs:
//   NORIX install record <TAB> 1         what the file is, and its version
//   brand <TAB> NORIX                    whose product it is (exactly once)
//   version <TAB> 2.4.1                  the entry's DisplayVersion (once, or none)
//   own-folder                           the install created the install folder
//   folder <TAB> bin\skins               a folder the install created
//   file <TAB> size <TAB> time <TAB> hash <TAB> bin\NORIX.exe
//   key <TAB> root <TAB> view <TAB> Software\Classes\NXKfile
//   value <TAB> root <TAB> view <TAB> key <TAB> name <TAB> type <TAB> data
//   link <TAB> C:\Users\Public\Desktop\NORIX.lnk
//   group <TAB> C:\ProgramData\Microsoft\Windows\Start Menu\Programs\NORIX
//   updater <TAB> size <TAB> time <TAB> hash <TAB> C:\Windows\selfhood.exe
//   end <TAB> hash                       the hash of every byte before this line
// The first line comes first and the end line last, ending the file; between
// them the items may come in any order, and each kind keeps its order (the
// setup writes folders parents first, so the uninstaller goes backwards).
//
// - Paths of files and folders are relative to the install folder (the one
//   holding the record); links, the program group and the updater have full
//   paths ("C:\..." or "\\server\share\..."). Components are never empty,
//   "." or "..", and hold no ':' or '/'.
// - size: decimal bytes; time: the last-write FILETIME (100 ns since 1601, UTC)
//   in decimal, as the install left the file; hash: the 16 upper-case hex
//   digits of the FNV-1a 64 of its bytes (content_hash.h). A file counts as
//   the install's own while its size and hash are as recorded; the time is
//   kept for the log and is no proof alone, since copying tools keep times.
// - key: a registry key the install created. value: a value it wrote, so a
//   later run can tell whether it still holds what this install put there
//   (the document type still opening this install's program). root is HKCR,
//   HKCU, HKLM or HKU; view the registry view written, 32 or 64; name empty
//   for a key's default value; type sz, expand_sz or dword, a dword's data in
//   decimal.
// - In every field '%' and the code units below U+0020 are written as '%'
//   and two upper-case hex digits ("%1" in a command is "%251"), so no field
//   holds a TAB or a line end.
//
// Why UTF-16: the setup and the uninstaller hold paths as UTF-16 and talk to
// Windows through its wide interfaces, so the record is their text as it
// stands, with no conversion in the stub, and holds every name Windows
// allows (Chinese, or outside any code page), as the install journal does.
//
// Whole or not at all: the setup writes it under a temporary name and renames
// it; a record cut short has no end line, a damaged one the wrong hash, and
// either is refused whole. Nothing else in the reader trusts the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/wide_text.h"

namespace norix::formats {

// The record's file name at the top of the install folder.
extern const WideChar kInstallRecordName[];
inline constexpr std::uint32_t kInstallRecordVersion = 1;
// The reader refuses a larger record unread; the caller need not read more.
inline constexpr std::size_t kMaxInstallRecordBytes = 128u << 20;
// The longest field, in UTF-16 code units: Windows' longest path.
inline constexpr std::size_t kMaxRecordFieldLength = 32767;

struct RecordedFile {
    WideText path;  // relative, or full for the updater
    std::uint64_t size = 0;
    std::uint64_t lastWriteTime = 0;
    std::uint64_t hash = 0;  // ContentHash of its bytes
};

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };
enum class RegistryView { Bits32, Bits64 };
enum class RegistryValueType { String, ExpandString, Dword };

struct RecordedKey {
    RegistryRoot root = RegistryRoot::LocalMachine;
    RegistryView view = RegistryView::Bits32;
    WideText path;  // below the root, no leading or trailing backslash
};

struct RecordedValue {
    RecordedKey key;
    WideText name;  // empty: the key's default value
    RegistryValueType type = RegistryValueType::String;
    WideText text;            // String and ExpandString
    std::uint32_t number = 0;   // Dword
};

struct InstallRecord {
    WideText brand;
    std::optional<WideText> version;
    bool createdInstallFolder = false;
    std::vector<WideText> folders;  // relative, parents first
    std::vector<RecordedFile> files;  // relative
    std::vector<RecordedKey> keys;
    std::vector<RecordedValue> values;
    std::vector<WideText> links;          // full paths
    std::vector<WideText> programGroups;  // full paths
    std::optional<RecordedFile> updater;    // full path
};

enum class RecordProblem {
    None,
    NotARecord,    // no byte order mark and first line
    NewerVersion,  // written by a newer setup than this reader
    TooLarge,      // more than kMaxInstallRecordBytes
    Truncated,     // cut short: no end line at its end
    Damaged,       // the end line's hash does not match the bytes before it
    UnknownLine,   // a word the reader does not know
    BadFields,     // a field missing or too many, a number, escape or name it cannot read
    BadPath,       // a path or key that breaks the rules above
    Repeated,      // brand, version, own-folder or updater twice
    NoBrand,
};

struct RecordError {
    RecordProblem problem = RecordProblem::None;
    std::size_t line = 0;  // 1-based; 0 for the record as a whole
};

// One line in English, as the setup's log and norixpack name the problem,
// with the line number when there is one.
std::string RecordErrorText(const RecordError& error);

// The record's bytes, or the first item that breaks the rules (the line it
// would have been on), so that no record is written that the reader refuses.
RecordError WriteInstallRecord(const InstallRecord& record, std::vector<unsigned char>& bytes);

// Reads a whole record; on a problem `record` is left partly filled and must
// not be used.
RecordError ParseInstallRecord(const unsigned char* data, std::size_t size, InstallRecord& record);

}  // namespace norix::formats
