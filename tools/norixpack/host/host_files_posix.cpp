/*
 * Implements the host file functions for POSIX systems, with names converted between UTF-8 and GBK
 * by iconv. ListHostFolder does the most: it examines each entry, refuses what an archive cannot
 * hold, converts the name through Convert and takes the times from HostTimes. Failures mostly
 * become a CliError whose text SystemError builds from errno, so it has to be called before
 * anything else changes errno. The removal functions and the yes-or-no queries report no error.
 * Directory streams, C files, iconv descriptors and malloc'd paths are held by unique_ptr, so they
 * are released when an exception is thrown too.
 */
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "formats/utf16_text.h"
#include "tools/norixpack/cli_error.h"
#include "tools/norixpack/host/filetime.h"
#include "tools/norixpack/host/host_files.h"

namespace norixpack {
namespace {

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

// One conversion between two character sets; false when a byte sequence has no counterpart.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
    // iconv_open takes the target set first, and signals failure with -1 rather than null.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw CliError(std::string("iconv cannot convert ") + from + " to " + to);
    std::unique_ptr<void, int (*)(iconv_t)> owner(cd, iconv_close);
    // iconv wants a non-const input pointer, hence the copy.
    std::string input = in;
    // Four output bytes per input byte are ample both ways: a two-byte GBK character becomes three
    // bytes of UTF-8. Here the buffer has 12 bytes, 9 are left over, and the resize below keeps 3.
    out.assign(in.size() * 4 + 4, '\0');
    char* inPtr = input.data();
    std::size_t inLeft = input.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    // An invalid or cut-off sequence ends here. `out` then still has its full padded size, so
    // callers must not use it after false.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    out.resize(out.size() - outLeft);
    return true;
}

std::uint64_t FromTimespec(const struct statx_timestamp& t) {
    return FileTimeFromUnix(t.tv_sec, t.tv_nsec);
}

}  // namespace

void HostTimes(const std::string& path, std::uint64_t& creationTime, std::uint64_t& lastWriteTime) {
    struct statx info {};
    // Flags of 0 follow a symbolic link, so a linked file gives its target's times, matching the
    // content that is read.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &info) != 0)
        throw CliError(SystemError("cannot read the times of", path));
    lastWriteTime = FromTimespec(info.stx_mtime);
    // Not every file system records a birth time; the last write is the nearest truth then.
    creationTime = (info.stx_mask & STATX_BTIME) ? FromTimespec(info.stx_btime) : lastWriteTime;
}

std::vector<HostEntry> ListHostFolder(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) throw CliError(SystemError("cannot open folder", folder));
    std::vector<HostEntry> entries;
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must be zero before each call that may end the loop.
    errno = 0;
    while (const dirent* item = readdir(dir.get())) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = JoinHostPath(folder, name);
        struct stat linkInfo {};
        // lstat describes the link itself and stat below its target; both are needed to tell a
        // linked folder from a real one. A link to a file is accepted and archived as that file,
        // while a dangling link fails in stat.
        if (lstat(path.c_str(), &linkInfo) != 0) throw CliError(SystemError("cannot examine", path));
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) throw CliError(SystemError("cannot examine", path));
        HostEntry entry;
        entry.hostName = name;
        entry.isFolder = S_ISDIR(info.st_mode);
        if (!entry.isFolder && !S_ISREG(info.st_mode))
            throw CliError("'" + path + "' is neither a file nor a folder");
        // A linked folder could lead back to its own parent and never end.
        if (entry.isFolder && S_ISLNK(linkInfo.st_mode))
            throw CliError("'" + path + "' is a symbolic link to a folder; archive the folder itself");
        if (!Convert("GBK", "UTF-8", name, entry.ansiName))
            throw CliError("the name of '" + path + "' cannot be written in the GBK code page");
        HostTimes(path, entry.creationTime, entry.lastWriteTime);
        entries.push_back(std::move(entry));
        // The calls above may have left a value in errno, which would look like a listing error
        // once readdir returns null.
        errno = 0;
    }
    if (errno != 0) throw CliError(SystemError("cannot list folder", folder));
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.ansiName < b.ansiName; });
    return entries;
}

bool IsHostFolder(const std::string& path) {
    struct stat info {};
    // A path that cannot be examined counts as no folder; stat follows links, so a link to a
    // folder counts as one.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsHostFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint64_t HostFileSize(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw CliError(SystemError("cannot examine", path));
    return static_cast<std::uint64_t>(info.st_size);
}

std::vector<unsigned char> ReadHostFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw CliError(SystemError("cannot open", path));
    // The data grows by chunks of up to 64 KiB, so the size need not be known beforehand.
    std::vector<unsigned char> data;
    unsigned char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) data.insert(data.end(), chunk, chunk + got);
    // fread returns 0 at the end of the file and on an error alike; ferror separates the two.
    if (std::ferror(file.get())) throw CliError(SystemError("cannot read", path));
    return data;
}

void WriteHostFile(const std::string& path, const std::vector<unsigned char>& data) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) throw CliError(SystemError("cannot create", path));
    const bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), file.get()) == data.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up first in
    // fclose. release() keeps the owner from closing the file a second time; after a short write
    // it is not reached, and the owner closes the file.
    if (!written || std::fclose(file.release()) != 0) throw CliError(SystemError("cannot write", path));
}

std::string JoinHostPath(const std::string& folder, const std::string& name) {
    // An empty folder gives the bare name, and "/" gives "/name" rather than "//name".
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

void MakeHostFolder(const std::string& path) {
    // An existing folder is accepted, but an existing file of that name is an error. The mode 0777
    // is reduced by the process's umask.
    if (mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && IsHostFolder(path)))
        throw CliError(SystemError("cannot create folder", path));
}

void SetHostTimes(const std::string& path, std::uint64_t /*creationTime*/, std::uint64_t lastWriteTime) {
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    UnixFromFileTime(lastWriteTime, seconds, nanoseconds);
    struct timespec times[2];
    // The first element is the access time, which UTIME_OMIT leaves as it is; the second is the
    // last-write time.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = nanoseconds;
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw CliError(SystemError("cannot set the times of", path));
}

std::string HostNameFromAnsi(const std::string& ansiName) {
    std::string name;
    if (!Convert("UTF-8", "GBK", ansiName, name)) throw CliError("record name is not valid GBK");
    // Only after the conversion: the second byte of a GBK character can be 0x5C, the code of a
    // backslash, and replacing it earlier would damage the character. In UTF-8 that byte is always
    // a real backslash.
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string TerminalTextFromGbk(const std::string& gbk) {
    std::string text;
    if (Convert("UTF-8", "GBK", gbk, text)) return text;
    // Character by character, so that one bad byte does not hide the rest.
    text.clear();
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        // Bytes from 0x81 up are tried as the first of a two-byte character if another byte
        // follows.
        const bool pair = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size();
        std::string character;
        if (Convert("UTF-8", "GBK", gbk.substr(i, pair ? 2 : 1), character)) {
            text += character;
            i += pair ? 1 : 0;
        } else {
            // Only one byte is given up, and the next is tried afresh: the bytes 81 20 41 come out
            // as "? A".
            text += '?';
        }
    }
    return text;
}

std::optional<std::string> Utf8FromArgument(const std::string& argument) {
    // The conversion serves only as a test of validity; the argument is returned unchanged.
    if (!norix::formats::Utf16FromUtf8(argument)) return std::nullopt;
    return argument;
}

std::optional<std::string> GbkFromUtf8(const std::string& utf8) {
    std::string gbk;
    if (!Convert("GBK", "UTF-8", utf8, gbk)) return std::nullopt;
    return gbk;
}

std::optional<std::string> Utf8FromGbk(const std::string& gbk) {
    std::string utf8;
    if (!Convert("UTF-8", "GBK", gbk, utf8)) return std::nullopt;
    return utf8;
}

std::string RunningProgramFolder() {
    // The link names the program itself, whatever link or relative path started it.
    std::unique_ptr<char, void (*)(void*)> program(realpath("/proc/self/exe", nullptr), std::free);
    if (!program) throw CliError(SystemError("cannot find the running program at", "/proc/self/exe"));
    return ParentHostFolder(program.get());
}

// "name" gives ".", "/name" gives "/", and "/usr/bin" gives "/usr".
std::string ParentHostFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string CanonicalHostPath(const std::string& path) {
    std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), std::free);
    if (resolved) return resolved.get();
    // A file that does not exist yet: its folder resolved, its name as given.
    const std::size_t slash = path.rfind('/');
    // With /work as the current folder, a new "sub/new.bin" becomes "/work/sub/new.bin" if "sub"
    // exists; if the folder cannot be resolved either, the path comes back as given.
    const std::string folder = ParentHostFolder(path);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::unique_ptr<char, void (*)(void*)> resolvedFolder(realpath(folder.c_str(), nullptr), std::free);
    if (!resolvedFolder) return path;
    return JoinHostPath(resolvedFolder.get(), name);
}

// The result is ignored, so a file that is already gone is no error.
void RemoveHostFile(const std::string& path) { std::remove(path.c_str()); }

void RemoveHostTree(const std::string& path) {
    // Deepest entries first, so that each folder is empty when its turn comes;
    // an entry that stays does not stop the rest from going.
    const auto removeEntry = [](const char* entry, const struct stat*, int, struct FTW*) {
        std::remove(entry);
        return 0;
    };
    // FTW_DEPTH visits the contents before their folder, and FTW_PHYS reports links instead of
    // following them. The 16 limits how many directories are held open at once, not how deep the
    // tree may be.
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool IsEmptyHostFolder(const std::string& path) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
    // A path that cannot be opened as a folder counts as not empty.
    if (!dir) return false;
    while (const dirent* item = readdir(dir.get())) {
        const std::string name = item->d_name;
        if (name != "." && name != "..") return false;
    }
    return true;
}

void RenameHostFile(const std::string& from, const std::string& to) {
    // rename replaces an existing file in one step; the message names the new path only.
    if (std::rename(from.c_str(), to.c_str()) != 0) throw CliError(SystemError("cannot rename to", to));
}

}  // namespace norixpack

#endif
