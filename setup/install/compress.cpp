#include "setup/install/compress.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/archive_record.h"
#include "setup/common/clear_folder.h"
#include "setup/common/install_log.h"
#include "setup/common/program_state.h"
#include "setup/framework/folder_security.h"
#include "setup/framework/library_loading.h"
#include "setup/framework/text_encoding.h"
#include "setup/install/phase_log.h"
#include "setup/install/worker_stop.h"

namespace norix::setup {

namespace {

using norix::formats::ArchiveRecordHeader;
using norix::formats::ReadArchiveRecordHeader;
using norix::formats::RecordStatus;

// The longest path FolderOfPath takes.
constexpr std::size_t kMaxPathLength = 256;
// destination + kExtractorTemporaryName and its terminator must fit MAX_PATH.
constexpr std::size_t kMaxDestinationLength = MAX_PATH - sizeof norix::formats::kExtractorTemporaryName;
constexpr std::size_t kMaxOutputPathLength = MAX_PATH - 1;
// A GBK name takes at most two bytes for each of its characters.
constexpr std::size_t kMaxStoredNameLength = 2 * kMaxOutputPathLength;
// In the workspace: the copy of an archive whose own path the library cannot
// be given. The decoded temporary file there takes kExtractorTemporaryName.
const wchar_t kLibrarySourceCopyName[] = L"~source.nzip";
// Record data go out in writes of at most this size from one buffer of it:
// memory stays bounded however large a member is.
using norix::formats::kCopyPieceSize;

bool Stopped(WorkerStop stop) { return stop == WorkerStop::Honoured && WorkerStopRequested(); }

bool Failed(ExtractFailure& failure, ExtractFailure::Kind kind, const std::wstring& path = L"",
            unsigned long error = 0) {
    failure.kind = kind;
    failure.path = path;
    failure.error = error;
    return false;
}
bool Damaged(ExtractFailure& failure) { return Failed(failure, ExtractFailure::Kind::Damaged); }

// GetProcAddress answers with a generic function pointer; the export's real type comes from the library's header.
template <typename Function>
Function ResolveExport(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

bool WriteAll(HANDLE file, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// The decompressed archive as the record reader sees it: the open temporary
// file, read front to back through one buffer of a copy piece's size.
//
// Headers are a few bytes each and most records are small, so reading the
// file a buffer at a time, and writing record data straight out of that
// buffer, saves several system calls per record (each costs far more under
// Wine than the bytes it moves) and the allocation of a piece buffer per
// record. Memory stays one piece, however large a member is.
class ArchiveFileSource : public norix::formats::RecordByteSource {
public:
    // `capacity`: the most bytes held at once, and the largest single write of record data.
    ArchiveFileSource(HANDLE file, std::uint64_t size, std::size_t capacity);

    std::uint64_t Remaining() const override { return unread_ + (end_ - next_); }
    bool Read(unsigned char* buffer, std::size_t size) override;

    enum class Copy { Done, ReadFailed, WriteFailed };
    // Writes the next `size` bytes to `output`, in writes of at most the
    // capacity. A failed write leaves its system error for GetLastError.
    Copy CopyTo(HANDLE output, std::uint64_t size);

private:
    // Refills the empty buffer; false on a read failure or at the end of the file.
    bool Fill();

    HANDLE file_;
    std::uint64_t unread_;  // bytes of the file not yet read into the buffer
    std::vector<unsigned char> buffer_;
    std::size_t next_ = 0;  // first buffered byte not yet consumed
    std::size_t end_ = 0;   // end of the buffered bytes
};

ArchiveFileSource::ArchiveFileSource(HANDLE file, std::uint64_t size, std::size_t capacity)
    : file_(file), unread_(size), buffer_(capacity) {}

bool ArchiveFileSource::Fill() {
    next_ = 0;
    end_ = 0;
    if (unread_ == 0) return false;
    const DWORD request = static_cast<DWORD>(unread_ < buffer_.size() ? unread_ : buffer_.size());
    DWORD got = 0;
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

ArchiveFileSource::Copy ArchiveFileSource::CopyTo(HANDLE output, std::uint64_t size) {
    if (size > Remaining()) return Copy::ReadFailed;
    while (size > 0) {
        if (next_ == end_ && !Fill()) return Copy::ReadFailed;
        const std::size_t piece = size < end_ - next_ ? static_cast<std::size_t>(size) : end_ - next_;
        if (!WriteAll(output, buffer_.data() + next_, piece)) return Copy::WriteFailed;
        next_ += piece;
        size -= piece;
    }
    return Copy::Done;
}

// The decompressed archive beside the records it holds: whatever the library
// left there, it goes on every way out of the extraction, exceptions included.
class TemporaryFile {
public:
    explicit TemporaryFile(std::wstring path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) ::DeleteFileW(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// An archive's path as the library is given it: the path itself in the ANSI
// code page where that holds it exactly, else a copy of the archive under an
// ASCII name in the workspace, deleted again with this object.
class LibrarySource {
public:
    explicit LibrarySource(const std::wstring& path) {
        if (framework::EncodeAnsiExactly(path, ansi_)) {
            path_ = path;
            return;
        }
        const std::wstring copy = WorkspaceDir + kLibrarySourceCopyName;
        if (WorkspaceDir.empty() || !framework::EncodeAnsiExactly(copy, ansi_) ||
            !::CopyFileW(path.c_str(), copy.c_str(), FALSE)) {
            ansi_.clear();
            return;
        }
        path_ = copy;
        copy_ = std::make_unique<TemporaryFile>(copy);
    }

    // False when the archive has no path the library can be given.
    bool Usable() const { return !ansi_.empty(); }
    const std::string& Ansi() const { return ansi_; }
    const std::wstring& Path() const { return path_; }

private:
    std::string ansi_;
    std::wstring path_;
    std::unique_ptr<TemporaryFile> copy_;
};

// A record's output file while it is written: created (replacing a file of
// its name), closed on every way out, and deleted again unless it was kept,
// so that no way out leaves a partial file behind.
class RecordOutput {
public:
    explicit RecordOutput(std::wstring path)
        : path_(std::move(path)),
          file_(::CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~RecordOutput() {
        if (!file_) return;
        file_.Reset();
        ::DeleteFileW(path_.c_str());
    }
    RecordOutput(const RecordOutput&) = delete;
    RecordOutput& operator=(const RecordOutput&) = delete;

    bool Created() const { return file_.Valid(); }
    HANDLE Handle() const { return file_.Get(); }
    // The whole record is there: close the file and leave it.
    void Keep() { file_.Reset(); }

private:
    std::wstring path_;
    framework::FileHandle file_;
};

// Copies the record's data to the file at `path` and sets its times.
bool WriteRecordData(ArchiveFileSource& source, HANDLE output, const std::wstring& path,
                     const ArchiveRecordHeader& header, WorkerStop stop, ExtractFailure& failure) {
    std::uint32_t left = header.dataLength;
    while (left > 0) {
        if (Stopped(stop)) return false;
        const std::uint32_t piece = left < kCopyPieceSize ? left : kCopyPieceSize;
        switch (source.CopyTo(output, piece)) {
        case ArchiveFileSource::Copy::Done: break;
        case ArchiveFileSource::Copy::ReadFailed: return Damaged(failure);
        case ArchiveFileSource::Copy::WriteFailed:
            return Failed(failure, ExtractFailure::Kind::WriteFailed, path, ::GetLastError());
        }
        left -= piece;
    }
    FILETIME creation{static_cast<DWORD>(header.creationTime), static_cast<DWORD>(header.creationTime >> 32)};
    FILETIME lastWrite{static_cast<DWORD>(header.lastWriteTime), static_cast<DWORD>(header.lastWriteTime >> 32)};
    if (!::SetFileTime(output, &creation, nullptr, &lastWrite)) {
        return Failed(failure, ExtractFailure::Kind::WriteFailed, path, ::GetLastError());
    }
    return true;
}

// Writes one output file per record until the archive ends. Earlier outputs stay on failure.
bool WriteRecords(ArchiveFileSource& source, const std::wstring& folder, WorkerStop stop, ExtractFailure& failure) {
    const std::size_t maxNameLength = kMaxOutputPathLength - folder.size();
    for (;;) {
        if (Stopped(stop)) return false;
        ArchiveRecordHeader header;
        // The whole header, data length included, is checked before the output is
        // created, so a damaged record never replaces an existing file.
        const RecordStatus status = ReadArchiveRecordHeader(source, kMaxStoredNameLength, header);
        if (status == RecordStatus::End) return true;
        if (status != RecordStatus::Ok) return Damaged(failure);
        std::wstring name;
        if (!framework::DecodeGbkStrictly(header.name, name)) return Damaged(failure);
        const std::wstring path = folder + name;
        // A sound name that this folder cannot hold: the folder is too deep.
        if (name.size() > maxNameLength) {
            return Failed(failure, ExtractFailure::Kind::WriteFailed, path, ERROR_FILENAME_EXCED_RANGE);
        }

        RecordOutput output(path);
        if (!output.Created()) return Failed(failure, ExtractFailure::Kind::WriteFailed, path, ::GetLastError());
        if (!WriteRecordData(source, output.Handle(), path, header, stop, failure)) return false;
        output.Keep();
        LogLine({L"file: ", path});
    }
}

}  // namespace

CCompress::CCompress(const std::wstring& libraryPath) {
    try {
        // Only the file at the full path: a bare name would be searched for.
        library_.Reset(framework::LoadLibraryByFullPath(libraryPath));
        if (!library_) return;
        compressFile_ = ResolveExport<CompressFileFunction>(library_.Get(), "CompressFile");
        unCompressFile_ = ResolveExport<UnCompressFileFunction>(library_.Get(), "UnCompressFile");
        if (compressFile_ == nullptr || unCompressFile_ == nullptr) Unload();
    } catch (...) {
        Unload();
    }
}

CCompress::~CCompress() { Unload(); }

void CCompress::Unload() {
    compressFile_ = nullptr;
    unCompressFile_ = nullptr;
    library_.Reset();
}

bool CCompress::Decode(const std::wstring& archivePath, const std::wstring& temporaryPath, WorkerStop stop) const {
    const LibrarySource source(archivePath);
    std::string output;
    if (!source.Usable() || !framework::EncodeAnsiExactly(temporaryPath, output)) return false;
    auto decode = [&] {
        const PhaseClock clock(InstallPhase::Decode);
        return unCompressFile_(source.Ansi().c_str(), output.c_str());
    };
    if (stop == WorkerStop::Ignored) return decode();
    // A second way into the archive, through which a stop empties it under
    // the library's feet; the library's own reading handle shares writing.
    framework::FileHandle archive(::CreateFileW(source.Path().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!archive) return !WorkerStopRequested() && decode();  // missing, or read-only: decoded to its end
    return DecodeUnlessStopped(archive.Get(), decode);
}

bool CCompress::ExtractArchive(const std::wstring& archivePath, const std::wstring& destination, WorkerStop stop,
                               ExtractFailure* failureOut) {
    ExtractFailure unused;
    ExtractFailure& failure = failureOut != nullptr ? *failureOut : unused;
    failure = ExtractFailure{};
    if (unCompressFile_ == nullptr) return Damaged(failure);
    if (destination.size() > kMaxDestinationLength) {
        return Failed(failure, ExtractFailure::Kind::FolderUnusable, destination, ERROR_FILENAME_EXCED_RANGE);
    }

    wchar_t folderBuffer[MAX_PATH];
    std::wmemset(folderBuffer, 0, MAX_PATH);
    if (!FolderOfPath(destination.c_str(), folderBuffer, MAX_PATH)) {
        return Failed(failure, ExtractFailure::Kind::FolderUnusable, destination, ERROR_FILENAME_EXCED_RANGE);
    }
    const std::wstring folder = folderBuffer;

    // From here on every way out deletes it: the library may leave a partial
    // file behind when it fails. Beside the records, unless the library
    // cannot be given that path.
    const std::wstring temporaryName = framework::FromUtf8(norix::formats::kExtractorTemporaryName);
    std::string ansiDestination;
    const std::wstring temporaryFolder = framework::EncodeAnsiExactly(destination, ansiDestination) ? destination
                                                                                                  : WorkspaceDir;
    const TemporaryFile temporary(temporaryFolder + temporaryName);
    {
        // The library tells no folder that takes no file from a damaged
        // archive; a folder that is read-only, denied or gone is found here.
        const framework::FileHandle probe(::CreateFileW(temporary.Path().c_str(), GENERIC_WRITE, 0, nullptr,
                                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe) return Failed(failure, ExtractFailure::Kind::FolderUnusable, temporaryFolder, ::GetLastError());
    }
    if (!Decode(archivePath, temporary.Path(), stop)) return Damaged(failure);

    const framework::FileHandle records(::CreateFileW(temporary.Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!records || !::GetFileSizeEx(records.Get(), &size)) return Damaged(failure);
    ArchiveFileSource source(records.Get(), static_cast<std::uint64_t>(size.QuadPart), kCopyPieceSize);
    const PhaseClock clock(InstallPhase::Records);
    return WriteRecords(source, folder, stop, failure);
}

bool FolderOfPath(const wchar_t* path, wchar_t* buffer, std::size_t capacity) {
    if (path == nullptr || path[0] == L'\0') return false;
    const std::size_t length = std::wcslen(path);
    if (length > kMaxPathLength) return false;
    const wchar_t* lastBackslash = std::wcsrchr(path, L'\\');
    if (lastBackslash == nullptr) return true;
    const std::size_t folderLength = static_cast<std::size_t>(lastBackslash - path) + 1;
    // Room for the folder and its terminator.
    if (capacity == 0 || folderLength > capacity - 1) return false;
    std::wmemset(buffer, 0, capacity);
    std::wmemcpy(buffer, path, folderLength);
    return true;
}

std::unique_ptr<CCompress> TheCompressor;

void ReleaseWorkspace() {
    TheCompressor.reset();
    try {
        if (!framework::FolderEntry(WorkspaceDir).IsPrivate()) return;
        ClearFolder(WorkspaceDir);
        ::RemoveDirectoryW(WorkspaceDir.c_str());
    } catch (...) {
        // What cannot be removed stays; the setup is ending either way.
    }
}

}  // namespace norix::setup
