/*
 * Implements the same host file functions for Windows through the ANSI interfaces, so a name
 * serves as host name and archive name without conversion. Text that does change its encoding goes
 * through UTF-16, with WideFrom and NarrowTo as the strict pair that gives nothing when a
 * character cannot be carried over. Folder listing, emptiness test and tree removal share one
 * pattern: FindFirstFileA delivers the first entry, and a do-while loop with FindNextFileA the
 * others. Times and sizes arrive as two 32-bit halves and are joined to 64 bits. Handles are owned
 * by unique_ptr types, one for each way of closing.
 */
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "tools/norixpack/cli_error.h"
#include "tools/norixpack/host/host_files.h"

namespace norixpack {
namespace {

// The tool reads and writes through the ANSI interfaces, so names are already the code page's bytes.
struct FileCloser {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using OwnedFile = std::unique_ptr<void, FileCloser>;
// Search handles must be closed with FindClose, not CloseHandle, hence a separate owner type.
struct FindCloser {
    void operator()(HANDLE h) const { ::FindClose(h); }
};
using OwnedFind = std::unique_ptr<void, FindCloser>;

// Reads the thread's last error, so it has to be called before another system call can replace it.
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " '" + path + "' (error " + std::to_string(::GetLastError()) + ")";
}

std::uint64_t FromFileTime(const FILETIME& t) {
    // Each half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 2 and low 1 give 0x200000001.
    return std::uint64_t{t.dwLowDateTime} | std::uint64_t{t.dwHighDateTime} << 32;
}

// The first cast keeps the low 32 bits, the shift brings down the high ones; FromFileTime reverses
// it.
FILETIME ToFileTime(std::uint64_t t) { return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)}; }

OwnedFile OpenForTimes(const std::string& path, DWORD access) {
    // Folders open only with backup semantics.
    HANDLE h = ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // unique_ptr regards only null as empty, so the failure value is turned into null; otherwise
    // the caller's test would pass and the closer would run on it.
    return OwnedFile(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// Text from a code page to UTF-16; nothing when a byte sequence is no text of it.
std::optional<std::wstring> WideFrom(UINT codePage, const std::string& text) {
    // The system call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    // The first call only measures, the second fills the buffer. With an explicit length no
    // terminating zero is counted, and MB_ERR_INVALID_CHARS makes bad bytes fail instead of being
    // replaced.
    const int wideSize = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (wideSize <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], wideSize);
    return wide;
}

// UTF-16 text in a code page; nothing when a character has no form in it.
std::optional<std::string> NarrowTo(UINT codePage, const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int wideSize = static_cast<int>(wide.size());
    // UTF-8 holds every character and takes no default-character flag.
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    // For UTF-8 this pointer must be null, or the call fails.
    BOOL* defaultUse = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int size = ::WideCharToMultiByte(codePage, flags, wide.data(), wideSize, nullptr, 0, nullptr, defaultUse);
    // usedDefault is set when a character had to be replaced by the default one; such text is
    // refused rather than altered.
    if (size <= 0 || usedDefault) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), wideSize, &text[0], size, nullptr, defaultUse);
    return text;
}

}  // namespace

void HostTimes(const std::string& path, std::uint64_t& creationTime, std::uint64_t& lastWriteTime) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Works by path for files and folders alike, so no handle has to be opened as in SetHostTimes.
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        throw CliError(SystemError("cannot read the times of", path));
    creationTime = FromFileTime(data.ftCreationTime);
    lastWriteTime = FromFileTime(data.ftLastWriteTime);
}

std::vector<HostEntry> ListHostFolder(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    OwnedFind find;
    {
        HANDLE h = ::FindFirstFileA(JoinHostPath(folder, "*").c_str(), &found);
        // Tested before the handle goes to its owner, which would take INVALID_HANDLE_VALUE for a
        // real handle.
        if (h == INVALID_HANDLE_VALUE) throw CliError(SystemError("cannot open folder", folder));
        find.reset(h);
    }
    std::vector<HostEntry> entries;
    do {
        const std::string name = found.cFileName;
        // In a do-while loop, continue jumps to the condition, so the next entry is still fetched.
        if (name == "." || name == "..") continue;
        // A name the code page cannot spell comes back with '?' in it.
        if (name.find('?') != std::string::npos)
            throw CliError("the name of '" + JoinHostPath(folder, name) + "' cannot be written in the ANSI code page");
        HostEntry entry;
        entry.hostName = name;
        entry.ansiName = name;
        entry.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A folder that is a reparse point, such as a junction, could lead back to its own parent
        // and make the walk endless.
        if (entry.isFolder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            throw CliError("'" + JoinHostPath(folder, name) + "' is a linked folder; archive the folder itself");
        entry.creationTime = FromFileTime(found.ftCreationTime);
        entry.lastWriteTime = FromFileTime(found.ftLastWriteTime);
        entries.push_back(std::move(entry));
    } while (::FindNextFileA(find.get(), &found));
    // FindNextFileA returns false at the end and on failure; only this error code marks a complete
    // listing.
    if (::GetLastError() != ERROR_NO_MORE_FILES) throw CliError(SystemError("cannot list folder", folder));
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.ansiName < b.ansiName; });
    return entries;
}

bool IsHostFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    // The failure value has all bits set, the directory bit included, so without the first test a
    // missing path would pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsHostFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    // Whatever exists and is no directory counts as a file; the first test keeps out paths that
    // cannot be queried.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::uint64_t HostFileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        throw CliError(SystemError("cannot examine", path));
    // A file of 5 GiB has high 1 and low 0x40000000, which gives 0x140000000.
    return std::uint64_t{data.nFileSizeLow} | std::uint64_t{data.nFileSizeHigh} << 32;
}

std::vector<unsigned char> ReadHostFile(const std::string& path) {
    // Binary mode matters here: text mode would turn CR LF into LF and stop at a Ctrl-Z byte.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw CliError("cannot open '" + path + "'");
    std::vector<unsigned char> data;
    unsigned char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) data.insert(data.end(), chunk, chunk + got);
    // The loop ends on a read error just as it does at the end of the file, so partial data must
    // be ruled out here.
    if (std::ferror(file.get())) throw CliError("cannot read '" + path + "'");
    return data;
}

void WriteHostFile(const std::string& path, const std::vector<unsigned char>& data) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) throw CliError("cannot create '" + path + "'");
    const bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), file.get()) == data.size();
    // Closing writes out what is still buffered and can fail, so its result counts too. release()
    // passes the file to fclose so that the owner does not close it again.
    if (!written || std::fclose(file.release()) != 0) throw CliError("cannot write '" + path + "'");
}

std::string JoinHostPath(const std::string& folder, const std::string& name) {
    // Either separator at the end is accepted, so "C:\" and "*" give "C:\*" without a doubled
    // backslash.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
    return folder + "\\" + name;
}

void MakeHostFolder(const std::string& path) {
    // A folder that exists already is fine; a file of the same name is not.
    if (!::CreateDirectoryA(path.c_str(), nullptr) && !IsHostFolder(path))
        throw CliError(SystemError("cannot create folder", path));
}

void SetHostTimes(const std::string& path, std::uint64_t creationTime, std::uint64_t lastWriteTime) {
    OwnedFile file = OpenForTimes(path, FILE_WRITE_ATTRIBUTES);
    const FILETIME creation = ToFileTime(creationTime);
    const FILETIME lastWrite = ToFileTime(lastWriteTime);
    // The null argument leaves the last-access time unchanged. An open that failed is caught by
    // the first test.
    if (!file || !::SetFileTime(file.get(), &creation, nullptr, &lastWrite))
        throw CliError(SystemError("cannot set the times of", path));
}

// Host names are in the code page's bytes already, and the backslash is the separator here.
std::string HostNameFromAnsi(const std::string& ansiName) { return ansiName; }

std::string TerminalTextFromGbk(const std::string& gbk) {
    if (gbk.empty()) return gbk;
    const int size = static_cast<int>(gbk.size());
    // Flags of 0 make this conversion lenient, unlike WideFrom: bad bytes are replaced so that the
    // rest of the text still shows.
    std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(936, 0, gbk.data(), size, nullptr, 0)), L'\0');
    // Nothing could be converted, for instance because code page 936 is not installed; the bytes
    // are then returned as they are.
    if (wide.empty()) return gbk;
    ::MultiByteToWideChar(936, 0, gbk.data(), size, &wide[0], static_cast<int>(wide.size()));
    // GetConsoleOutputCP returns 0 when there is no console; the ANSI code page is used then.
    const UINT console = ::GetConsoleOutputCP() != 0 ? ::GetConsoleOutputCP() : ::GetACP();
    const int wideSize = static_cast<int>(wide.size());
    std::string text(static_cast<std::size_t>(::WideCharToMultiByte(console, 0, wide.data(), wideSize, nullptr, 0,
                                                                     nullptr, nullptr)),
                     '\0');
    if (!text.empty()) {
        ::WideCharToMultiByte(console, 0, wide.data(), wideSize, &text[0], static_cast<int>(text.size()), nullptr,
                              nullptr);
    }
    return text;
}

std::optional<std::string> Utf8FromArgument(const std::string& argument) {
    const std::optional<std::wstring> wide = WideFrom(CP_ACP, argument);
    if (!wide) return std::nullopt;
    // Windows converts only to or from UTF-16, so going from one byte encoding to another takes
    // two steps.
    return NarrowTo(CP_UTF8, *wide);
}

std::optional<std::string> GbkFromUtf8(const std::string& utf8) {
    const std::optional<std::wstring> wide = WideFrom(CP_UTF8, utf8);
    if (!wide) return std::nullopt;
    // Either step can refuse: WideFrom when the bytes are not UTF-8, NarrowTo when a character is
    // missing from GBK, such as an emoji.
    return NarrowTo(936, *wide);
}

std::optional<std::string> Utf8FromGbk(const std::string& gbk) {
    const std::optional<std::wstring> wide = WideFrom(936, gbk);
    if (!wide) return std::nullopt;
    return NarrowTo(CP_UTF8, *wide);
}

std::string RunningProgramFolder() {
    char path[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that does not fit is cut off and the buffer size returned, so a length that reaches
    // the size is a failure as well.
    if (length == 0 || length >= sizeof path)
        throw CliError("cannot find the running program (error " + std::to_string(::GetLastError()) + ")");
    return ParentHostFolder(std::string(path, length));
}

// "name" gives ".", "C:\name" gives "C:\" and "C:\a\b" gives "C:\a". Without its backslash, "C:"
// would mean the current folder on that drive.
std::string ParentHostFolder(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return ".";
    // A drive's root keeps its separator: C:\.
    return separator == 0 || (separator == 2 && path[1] == ':') ? path.substr(0, separator + 1) : path.substr(0, separator);
}

std::string CanonicalHostPath(const std::string& path) {
    char full[MAX_PATH * 4];
    // Works on the text of the path alone, so the file need not exist; "." and ".." are resolved.
    // In C:\Work, "a\..\B.txt" becomes "c:\work\b.txt" after the lowering below. If this fails,
    // the path is returned as given.
    const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return path;
    std::string result(full, length);
    // Windows file names compare without regard to ASCII letter case.
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// The result is ignored, so deleting a missing file is no error.
void RemoveHostFile(const std::string& path) { ::DeleteFileA(path.c_str()); }

void RemoveHostTree(const std::string& path) {
    WIN32_FIND_DATAA found{};
    HANDLE h = ::FindFirstFileA(JoinHostPath(path, "*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        // Closed at the end of this block, before the folder itself is removed; a search handle
        // still open would keep the folder in place.
        OwnedFind find(h);
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string entry = JoinHostPath(path, name);
            // A linked folder is removed as the link, never entered.
            const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            // Results are ignored, so an entry that cannot be deleted does not stop the others
            // from going; the folders above it then stay too.
            if (folder && !link) RemoveHostTree(entry);
            else if (folder) ::RemoveDirectoryA(entry.c_str());
            else ::DeleteFileA(entry.c_str());
        } while (::FindNextFileA(find.get(), &found));
    }
    ::RemoveDirectoryA(path.c_str());
}

bool IsEmptyHostFolder(const std::string& path) {
    WIN32_FIND_DATAA found{};
    HANDLE h = ::FindFirstFileA(JoinHostPath(path, "*").c_str(), &found);
    // A folder that cannot be searched, or does not exist, counts as not empty.
    if (h == INVALID_HANDLE_VALUE) return false;
    OwnedFind find(h);
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") return false;
    } while (::FindNextFileA(find.get(), &found));
    return true;
}

void RenameHostFile(const std::string& from, const std::string& to) {
    // Without the flag, an existing file of the new name would make the call fail. The flag does
    // not replace an existing folder, and a move to another volume fails because copying is not
    // allowed for.
    if (!::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw CliError(SystemError("cannot rename to", to));
}

}  // namespace norixpack

#endif
