/*
 * Serves a file's bytes in order from one buffer that is refilled when it runs empty. Reading,
 * copying and skipping share one position, so each call continues where the last one stopped. A
 * size beyond what remains is refused before anything is consumed; a failure later on can leave
 * the position part-way.
 */
#include "setup/install/archive_file_source.h"

#include <cstring>

namespace norix::setup {

ArchiveFileSource::ArchiveFileSource(HANDLE file, std::uint64_t size, std::size_t capacity)
    : file_(file), unread_(size), buffer_(capacity) {}

bool ArchiveFileSource::Fill() {
    // Emptied before any exit, so that a failed refill leaves no stale bytes to be consumed again.
    next_ = 0;
    end_ = 0;
    if (unread_ == 0) return false;
    const DWORD request = static_cast<DWORD>(unread_ < buffer_.size() ? unread_ : buffer_.size());
    DWORD got = 0;
    // Zero bytes here mean the file is shorter than the size given at construction.
    if (!::ReadFile(file_, buffer_.data(), request, &got, nullptr) || got == 0) return false;
    end_ = got;
    unread_ -= got;
    return true;
}

bool ArchiveFileSource::Read(unsigned char* buffer, std::size_t size) {
    if (size > Remaining()) return false;
    while (size > 0) {
        if (next_ == end_ && !Fill()) return false;
        const std::size_t piece = size < end_ - next_ ? size : end_ - next_;
        std::memcpy(buffer, buffer_.data() + next_, piece);
        next_ += piece;
        buffer += piece;
        size -= piece;
    }
    return true;
}

bool ArchiveFileSource::CopyTo(HANDLE output, std::uint64_t size, ContentHash* hash) {
    if (size > Remaining()) return false;
    while (size > 0) {
        if (next_ == end_ && !Fill()) return false;
        const std::size_t piece = size < end_ - next_ ? static_cast<std::size_t>(size) : end_ - next_;
        if (output != nullptr && !WriteAll(output, buffer_.data() + next_, piece)) return false;
        if (hash != nullptr) hash->Add(buffer_.data() + next_, piece);
        next_ += piece;
        size -= piece;
    }
    return true;
}

bool ArchiveFileSource::Skip(std::uint64_t size) {
    if (size > Remaining()) return false;
    // The file pointer stands after the buffered bytes, not at next_, so only the excess is
    // sought: with 100 bytes buffered, skipping 250 moves it by 150.
    const std::size_t buffered = end_ - next_;
    if (size <= buffered) {
        next_ += static_cast<std::size_t>(size);
        return true;
    }
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(size - buffered);
    if (!::SetFilePointerEx(file_, distance, nullptr, FILE_CURRENT)) return false;
    unread_ -= size - buffered;
    next_ = 0;
    end_ = 0;
    return true;
}

bool WriteAll(HANDLE file, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        // A write that succeeds with zero bytes counts as failure, or the loop would never end.
        if (!::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

void ContentHash::Add(const unsigned char* data, std::size_t size) {
    // Continues from the stored value, so the result does not depend on how the bytes were split
    // into pieces.
    std::uint64_t value = value_;
    for (std::size_t i = 0; i < size; ++i) {
        value ^= data[i];
        value *= 1099511628211ull;
    }
    value_ = value;
}

}  // namespace norix::setup
