#include <cstring>
#include <string>
#include <utility>

#include "formats/archive_record.h"
#include "setup/install/archive_file_source.h"
#include "setup/install/compress.h"
#include "setup/install/worker_stop.h"

namespace {

using norix::formats::ArchiveRecordHeader;
using norix::formats::ReadArchiveRecordHeader;
using norix::formats::RecordStatus;

// destination + ".ntmp" and its terminator must fit MAX_PATH.
constexpr std::size_t kMaxDestinationLength = 254;
constexpr char kTemporarySuffix[] = ".ntmp";
constexpr std::size_t kMaxOutputPathLength = MAX_PATH - 1;
// Record data go out in writes of at most this size from one buffer of it:
// memory stays bounded however large a member is.
using norix::formats::kCopyPieceSize;

bool Stopped(WorkerStop stop) { return stop == WorkerStop::Honoured && WorkerStopRequested(); }

// The decompressed archive beside the records it holds: whatever the library
// left there, it goes on every way out of the extraction, exceptions included.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() { ::DeleteFileA(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A record's output file while it is written: created (replacing a file of
// its name), closed on every way out, and deleted again unless it was kept,
// so that no way out leaves a partial file behind.
class RecordOutput {
public:
    explicit RecordOutput(std::string path)
        : path_(std::move(path)),
          file_(::CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~RecordOutput() {
        if (!file_) return;
        file_.Reset();
        ::DeleteFileA(path_.c_str());
    }
    RecordOutput(const RecordOutput&) = delete;
    RecordOutput& operator=(const RecordOutput&) = delete;

    bool Created() const { return file_.Valid(); }
    HANDLE Handle() const { return file_.Get(); }
    // The whole record is there: close the file and leave it.
    void Keep() { file_.Reset(); }

private:
    std::string path_;
    framework::FileHandle file_;
};

// Copies the record's data and sets its times.
bool WriteRecordData(ArchiveFileSource& source, HANDLE output, const ArchiveRecordHeader& header, WorkerStop stop) {
    std::uint32_t left = header.dataLength;
    while (left > 0) {
        if (Stopped(stop)) return false;
        const std::uint32_t piece = left < kCopyPieceSize ? left : kCopyPieceSize;
        if (!source.CopyTo(output, piece)) return false;
        left -= piece;
    }
    FILETIME creation{static_cast<DWORD>(header.creationTime), static_cast<DWORD>(header.creationTime >> 32)};
    FILETIME lastWrite{static_cast<DWORD>(header.lastWriteTime), static_cast<DWORD>(header.lastWriteTime >> 32)};
    return ::SetFileTime(output, &creation, nullptr, &lastWrite) != FALSE;
}

// Writes one output file per record until the archive ends. Earlier outputs stay on failure.
bool WriteRecords(ArchiveFileSource& source, const std::string& folder, WorkerStop stop) {
    const std::size_t maxNameLength = kMaxOutputPathLength - folder.size();
    for (;;) {
        if (Stopped(stop)) return false;
        ArchiveRecordHeader header;
        // The whole header, data length included, is checked before the output is
        // created, so a damaged record never replaces an existing file.
        const RecordStatus status = ReadArchiveRecordHeader(source, maxNameLength, header);
        if (status == RecordStatus::End) return true;
        if (status != RecordStatus::Ok) return false;

        RecordOutput output(folder + header.name);
        if (!output.Created()) return false;
        if (!WriteRecordData(source, output.Handle(), header, stop)) return false;
        output.Keep();
    }
}

}  // namespace

bool CCompress::Decode(const std::string& archivePath, const std::string& temporaryPath, WorkerStop stop) const {
    auto decode = [&] { return unCompressFile_(archivePath.c_str(), temporaryPath.c_str()); };
    if (stop == WorkerStop::Ignored) return decode();
    // A second way into the archive, through which a stop empties it under
    // the library's feet; the library's own reading handle shares writing.
    framework::FileHandle archive(::CreateFileA(archivePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!archive) return !WorkerStopRequested() && decode();  // missing, or read-only: decoded to its end
    return DecodeUnlessStopped(archive.Get(), decode);
}

bool CCompress::ExtractArchive(const std::string& archivePath, const std::string& destination, WorkerStop stop) {
    if (unCompressFile_ == nullptr) return false;
    if (destination.size() > kMaxDestinationLength) return false;

    char folderBuffer[MAX_PATH];
    std::memset(folderBuffer, 0, sizeof folderBuffer);
    if (!FolderOfPath(destination.c_str(), folderBuffer, sizeof folderBuffer)) return false;
    const std::string folder = folderBuffer;

    // From here on every way out deletes it: the library may leave a partial
    // file behind when it fails.
    const TemporaryFile temporary(destination + kTemporarySuffix);
    if (!Decode(archivePath, temporary.Path(), stop)) return false;

    const framework::FileHandle records(::CreateFileA(temporary.Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!records || !::GetFileSizeEx(records.Get(), &size)) return false;
    ArchiveFileSource source(records.Get(), static_cast<std::uint64_t>(size.QuadPart), kCopyPieceSize);
    return WriteRecords(source, folder, stop);
}
