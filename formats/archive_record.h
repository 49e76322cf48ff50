// The decompressed content of an archive: ArchiveRecords one after another up
// to the end, with no header, count or checksum of its own (the stream's CRCs
// protect it). All integers are little-endian.
//
//   name length L (4) | name (L, GBK) | creation time (8) |
//   last-write time (8) | data length D (4) | data (D)
//
// Times are FILETIME values: 100-nanosecond intervals since 1601-01-01 UTC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace norix::formats {

inline constexpr std::uint32_t kRecordLengthFieldSize = 4;
inline constexpr std::uint32_t kRecordTimesSize = 16;
// Everything of a record except its name and data.
inline constexpr std::uint32_t kRecordFixedSize = 2 * kRecordLengthFieldSize + kRecordTimesSize;
// A member whose extension is this, in any letter case, holds an archive of a sub-folder.
inline constexpr char kDirArchiveExtension[] = ".dir";
// The setup extractor's own file in the destination folder: the probe that
// tells whether the folder takes files, and the decompressed archive where the
// library does not decode into the setup's pipe. Deleted on every way out. No
// record may bear the name.
inline constexpr char kExtractorTemporaryName[] = ".ntmp";
// The most bytes the setup holds in memory at once while it copies a record's
// data into a file or a payload member into the workspace: whatever their
// size, they are copied in pieces of at most this many bytes.
inline constexpr std::uint32_t kCopyPieceSize = 409600;

struct ArchiveRecordHeader {
    std::string name;
    std::uint64_t creationTime = 0;
    std::uint64_t lastWriteTime = 0;
    std::uint32_t dataLength = 0;
};

using RecordByteSink = std::function<void(const unsigned char* data, std::size_t size)>;

// Writes one record. Throws std::length_error when the name or data do not fit a 32-bit length.
void WriteArchiveRecord(const RecordByteSink& sink, const ArchiveRecordHeader& header, const unsigned char* data);

// Where the reader takes its bytes: the decompressed archive, in memory or in a file.
class RecordByteSource {
public:
    virtual ~RecordByteSource() = default;
    virtual std::uint64_t Remaining() const = 0;
    // Reads exactly `size` bytes, which the caller has checked against Remaining().
    virtual bool Read(unsigned char* buffer, std::size_t size) = 0;
};

class MemoryRecordSource : public RecordByteSource {
public:
    MemoryRecordSource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Remaining() const override { return size_ - position_; }
    bool Read(unsigned char* buffer, std::size_t size) override;

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

enum class RecordStatus {
    Ok,           // a header was read; dataLength bytes of data follow in the source
    End,          // fewer than 4 bytes are left: the archive has ended (1 to 3 stray bytes are ignored)
    Truncated,    // a length runs past the end of the archive
    NameTooLong,  // longer than the caller allows
    UnsafeName,   // refused by IsSafeArchiveName
    ReadFailed,
};

const char* RecordStatusText(RecordStatus status);

// Reads the next record's header and checks all of it, the data length
// included, before the caller creates anything for it. The data are left in
// the source for the caller to copy in pieces.
RecordStatus ReadArchiveRecordHeader(RecordByteSource& source, std::size_t maxNameLength, ArchiveRecordHeader& header);

// True when the name ends in ".dir" in any letter case.
bool IsDirArchiveName(const std::string& name);

}  // namespace norix::formats
