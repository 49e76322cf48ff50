// A decompressed archive in a file, as the record reader sees it: read front
// to back through one buffer, with record data copied straight out of that
// buffer into the output file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/archive_record.h"

namespace norix::setup {

// Headers are a few bytes each and most records are small, so reading the
// file a buffer at a time, and writing record data straight out of that
// buffer, saves several system calls per record (each costs far more under
// Wine than the bytes it moves) and the allocation of a piece buffer per
// record. Memory stays one buffer, however large a member is.
class ArchiveFileSource : public norix::formats::RecordByteSource {
public:
    // `capacity`: the most bytes held at once, and the largest single write of record data.
    ArchiveFileSource(HANDLE file, std::uint64_t size, std::size_t capacity);

    std::uint64_t Remaining() const override { return unread_ + (end_ - next_); }
    bool Read(unsigned char* buffer, std::size_t size) override;

    // Writes the next `size` bytes to `output` (none: nowhere), in writes of
    // at most the capacity, and folds them into `hash` when one is given.
    // False when the archive cannot be read or a write fails.
    bool CopyTo(HANDLE output, std::uint64_t size, class ContentHash* hash = nullptr);

    // Passes over the next `size` bytes without reading them.
    bool Skip(std::uint64_t size);

private:
    // Refills the empty buffer; false on a read failure or at the end of the file.
    bool Fill();

    HANDLE file_;
    std::uint64_t unread_;  // bytes of the file not yet read into the buffer
    std::vector<unsigned char> buffer_;
    std::size_t next_ = 0;  // first buffered byte not yet consumed
    std::size_t end_ = 0;   // end of the buffered bytes
};

// Writes all of data to file, repeating partial writes.
bool WriteAll(HANDLE file, const unsigned char* data, std::size_t size);

// A fingerprint of a file's bytes (64-bit FNV-1a), to tell whether a file on
// disk still holds the bytes that were read from somewhere else.
class ContentHash {
public:
    void Add(const unsigned char* data, std::size_t size);
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

}  // namespace norix::setup
