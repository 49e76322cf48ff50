/*
 * Finds the folder purely as text, without asking the disk whether it exists.
 */
#include <cstring>

#include "setup/install/compress.h"

namespace {
constexpr std::size_t kMaxPathLength = 256;
}

bool FolderOfPath(const char* path, char* buffer, std::size_t capacity) {
    if (path == nullptr || path[0] == '\0') return false;
    const std::size_t length = std::strlen(path);
    if (length > kMaxPathLength) return false;
    const char* lastBackslash = std::strrchr(path, '\\');
    // ExtractArchive zeroes its buffer beforehand, so it reads an empty folder here.
    if (lastBackslash == nullptr) return true;
    // "C:\a\b.txt" has it at index 4: 5 characters, needing a capacity of 6.
    const std::size_t folderLength = static_cast<std::size_t>(lastBackslash - path) + 1;
    // Room for the folder and its terminator.
    if (capacity == 0 || folderLength > capacity - 1) return false;
    // These zeros terminate the result; the copy below brings no terminator.
    std::memset(buffer, 0, capacity);
    std::memcpy(buffer, path, folderLength);
    return true;
}
