#include <cstring>
#include <vector>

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
// Memory stays bounded however large a member is.
using norix::formats::kCopyPieceSize;

bool WriteAll(HANDLE file, const unsigned char* data, DWORD size) {
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(file, data, size, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

bool Stopped(WorkerStop stop) { return stop == WorkerStop::Honoured && WorkerStopRequested(); }

// Copies the record's data and sets its times; the caller deletes the output when this fails.
bool WriteRecordData(ArchiveFileSource& source, HANDLE output, const ArchiveRecordHeader& header, WorkerStop stop) {
    std::uint32_t left = header.dataLength;
    while (left > 0) {
        if (Stopped(stop)) return false;
        const DWORD piece = left < kCopyPieceSize ? left : kCopyPieceSize;
        std::vector<unsigned char> buffer(piece);
        if (!source.Read(buffer.data(), piece)) return false;
        if (!WriteAll(output, buffer.data(), piece)) return false;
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

        const std::string outputPath = folder + header.name;
        framework::FileHandle output(::CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!output) return false;
        if (!WriteRecordData(source, output.Get(), header, stop)) {
            output.Reset();
            ::DeleteFileA(outputPath.c_str());
            return false;
        }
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
    const std::string temporaryPath = destination + kTemporarySuffix;

    char folderBuffer[MAX_PATH];
    std::memset(folderBuffer, 0, sizeof folderBuffer);
    if (!FolderOfPath(destination.c_str(), folderBuffer, sizeof folderBuffer)) return false;
    const std::string folder = folderBuffer;

    // The library may leave a partial file behind when it fails.
    if (!Decode(archivePath, temporaryPath, stop)) {
        ::DeleteFileA(temporaryPath.c_str());
        return false;
    }

    bool written = false;
    {
        framework::FileHandle temporary(::CreateFileA(temporaryPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER size{};
        if (temporary && ::GetFileSizeEx(temporary.Get(), &size)) {
            ArchiveFileSource source(temporary.Get(), static_cast<std::uint64_t>(size.QuadPart));
            written = WriteRecords(source, folder, stop);
        }
    }
    ::DeleteFileA(temporaryPath.c_str());
    return written;
}
