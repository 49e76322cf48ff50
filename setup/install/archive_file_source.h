// The decompressed archive as the record reader sees it: the open temporary
// file, read front to back through one buffer of a copy piece's size.
//
// Headers are a few bytes each and most records are small, so reading the
// file a buffer at a time, and writing record data straight out of that
// buffer, saves several system calls per record (each costs far more under
// Wine than the bytes it moves) and the allocation of a piece buffer per
// record. Memory stays one piece, however large a member is.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "formats/archive_record.h"

class ArchiveFileSource : public norix::formats::RecordByteSource {
public:
    // `capacity`: the most bytes held at once, and the largest single write of record data.
    ArchiveFileSource(HANDLE file, std::uint64_t size, std::size_t capacity);

    std::uint64_t Remaining() const override { return unread_ + (end_ - next_); }
    bool Read(unsigned char* buffer, std::size_t size) override;

    // Writes the next `size` bytes to `output`, in writes of at most the
    // capacity. False when the archive cannot be read or a write fails.
    bool CopyTo(HANDLE output, std::uint64_t size);

private:
    // Refills the empty buffer; false on a read failure or at the end of the file.
    bool Fill();

    HANDLE file_;
    std::uint64_t unread_;  // bytes of the file not yet read into the buffer
    std::vector<unsigned char> buffer_;
    std::size_t next_ = 0;  // first buffered byte not yet consumed
    std::size_t end_ = 0;   // end of the buffered bytes
};
