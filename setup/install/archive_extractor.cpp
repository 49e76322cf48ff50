#include "setup/install/archive_extractor.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/archive_record.h"
#include "setup/common/install_log.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"
#include "setup/framework/text_encoding.h"
#include "setup/install/decoder_pipe.h"
#include "setup/install/install_journal.h"
#include "setup/install/install_session.h"
#include "setup/install/phase_log.h"
#include "setup/install/worker_stop.h"

namespace norix::setup {

namespace {

using norix::formats::ArchiveRecordHeader;
using norix::formats::ReadArchiveRecordHeader;
using norix::formats::RecordStatus;

// The longest path FolderOfPath takes.
constexpr std::size_t kMaxPathLength = 256;
// A record's name, relative to its folder, has at most the characters that a
// whole path has without the "\\?\" forms; the folder may be longer.
constexpr std::size_t kMaxNameLength = MAX_PATH - 1;
// A GBK name takes at most two bytes for each of its characters.
constexpr std::size_t kMaxStoredNameLength = 2 * kMaxNameLength;
// The longest path the "\\?\" forms take, their prefix and terminator included.
constexpr std::size_t kMaxExtendedPathLength = 32767 - 8;
// In the workspace: the copy of an archive whose own path the library cannot
// be given. A temporary file there takes kExtractorTemporaryName.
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

// The decoded archive as the record reader sees it: the library's pipe or the
// temporary file, read front to back through one buffer of a copy piece's
// size, up to the end of the input.
//
// Headers are a few bytes each and most records are small, so reading a
// buffer at a time, and writing record data straight out of that buffer,
// saves several system calls per record (each costs far more under Wine than
// the bytes it moves). The size of the input is not known before its end; the
// buffer is kept at least half full, so that a record that fits half of it is
// known to be whole before its file is made.
class ArchiveStreamSource : public norix::formats::RecordByteSource {
public:
    ArchiveStreamSource(HANDLE input, std::size_t capacity) : input_(input), buffer_(capacity) {}

    // Exact once the end of the input is buffered; otherwise more than half the buffer.
    std::uint64_t Remaining() const override {
        if (!atEnd_ && end_ - next_ < buffer_.size() / 2) Refill();
        return atEnd_ ? end_ - next_ : kMoreThanBuffered;
    }
    bool Read(unsigned char* buffer, std::size_t size) override;

    enum class Copy { Done, ReadFailed, WriteFailed };
    // Writes the next `size` bytes to `output`. A failed write leaves its
    // system error for GetLastError.
    Copy CopyTo(HANDLE output, std::uint64_t size);

private:
    static constexpr std::uint64_t kMoreThanBuffered = ~std::uint64_t{0};

    // Moves what is unread to the front and reads until the buffer is at least
    // half full or the input has ended (a read error ends it too: the records
    // then come out short, as from a damaged archive).
    void Refill() const;

    HANDLE input_;
    mutable std::vector<unsigned char> buffer_;
    mutable std::size_t next_ = 0;  // first buffered byte not yet consumed
    mutable std::size_t end_ = 0;   // end of the buffered bytes
    mutable bool atEnd_ = false;
};

void ArchiveStreamSource::Refill() const {
    std::memmove(buffer_.data(), buffer_.data() + next_, end_ - next_);
    end_ -= next_;
    next_ = 0;
    while (!atEnd_ && end_ < buffer_.size() / 2 + 1) {
        DWORD got = 0;
        if (!::ReadFile(input_, buffer_.data() + end_, static_cast<DWORD>(buffer_.size() - end_), &got, nullptr) ||
            got == 0) {
            atEnd_ = true;  // a pipe whose writer has gone, or the end of a file
        }
        end_ += got;
    }
}

bool ArchiveStreamSource::Read(unsigned char* buffer, std::size_t size) {
    while (size > 0) {
        if (next_ == end_) {
            if (atEnd_) return false;
            Refill();
            continue;
        }
        const std::size_t piece = size < end_ - next_ ? size : end_ - next_;
        std::memcpy(buffer, buffer_.data() + next_, piece);
        next_ += piece;
        buffer += piece;
        size -= piece;
    }
    return true;
}

ArchiveStreamSource::Copy ArchiveStreamSource::CopyTo(HANDLE output, std::uint64_t size) {
    while (size > 0) {
        if (next_ == end_) {
            if (atEnd_) return Copy::ReadFailed;
            Refill();
            continue;
        }
        const std::size_t piece = size < end_ - next_ ? static_cast<std::size_t>(size) : end_ - next_;
        if (!framework::WriteAll(output, buffer_.data() + next_, piece)) return Copy::WriteFailed;
        next_ += piece;
        size -= piece;
    }
    return Copy::Done;
}

// A file of the extraction's own: whatever it holds, it goes on every way
// out of the extraction, exceptions included.
class TemporaryFile {
public:
    // The path in both forms before anything can fail: the destructor
    // must not allocate.
    explicit TemporaryFile(std::wstring path)
        : path_(std::move(path)), extendedPath_(framework::ExtendedLengthPath(path_)) {}
    ~TemporaryFile() {
        if (!path_.empty()) ::DeleteFileW(extendedPath_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::wstring& Path() const { return path_; }
    const std::wstring& ExtendedPath() const { return extendedPath_; }

private:
    std::wstring path_;
    std::wstring extendedPath_;
};

// A path the library can be given: one its ANSI code page holds exactly,
// short enough for its file functions, which know no "\\?\" forms.
bool IsLibraryPath(const std::wstring& path, std::string& ansi) {
    if (path.size() < MAX_PATH && framework::EncodeAnsiExactly(path, ansi)) return true;
    ansi.clear();
    return false;
}

// An archive's path as the library is given it: the path itself where it is a
// library path, else a copy of the archive under an
// ASCII name in the workspace, deleted again with this object.
class LibrarySource {
public:
    explicit LibrarySource(const std::wstring& path) {
        if (IsLibraryPath(path, ansi_)) {
            path_ = path;
            return;
        }
        const std::wstring copy = Session().workspaceDir + kLibrarySourceCopyName;
        if (Session().workspaceDir.empty() || !framework::EncodeAnsiExactly(copy, ansi_) ||
            !::CopyFileW(framework::ExtendedLengthPath(path).c_str(), copy.c_str(), FALSE)) {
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

// A record's output file while it is written: made through the journal
// (replacing a file of its name), closed on every way out, and deleted again
// unless it was kept, so that no way out leaves a partial file behind.
class RecordOutput {
public:
    explicit RecordOutput(const std::wstring& path) : path_(framework::ExtendedLengthPath(path)) {
        if (!Session().journal.PrepareFileForWriting(path)) {
            error_ = ::GetLastError();
            return;
        }
        file_.Reset(::CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_) error_ = ::GetLastError();
    }
    ~RecordOutput() {
        if (!file_) return;
        file_.Reset();
        ::DeleteFileW(path_.c_str());
    }
    RecordOutput(const RecordOutput&) = delete;
    RecordOutput& operator=(const RecordOutput&) = delete;

    bool Created() const { return file_.Valid(); }
    // Why it was not: the system's error.
    unsigned long Error() const { return error_; }
    HANDLE Handle() const { return file_.Get(); }
    // The whole record is there: close the file and leave it.
    void Keep() { file_.Reset(); }

private:
    std::wstring path_;
    framework::FileHandle file_;
    unsigned long error_ = 0;
};

// Copies the record's data to the file at `path` and sets its times.
bool WriteRecordData(ArchiveStreamSource& source, HANDLE output, const std::wstring& path,
                     const ArchiveRecordHeader& header, WorkerStop stop, ExtractFailure& failure) {
    std::uint32_t left = header.dataLength;
    while (left > 0) {
        if (Stopped(stop)) return false;
        const std::uint32_t piece = left < kCopyPieceSize ? left : kCopyPieceSize;
        switch (source.CopyTo(output, piece)) {
        case ArchiveStreamSource::Copy::Done: break;
        case ArchiveStreamSource::Copy::ReadFailed: return Damaged(failure);
        case ArchiveStreamSource::Copy::WriteFailed:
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
bool WriteRecords(ArchiveStreamSource& source, const std::wstring& folder, WorkerStop stop,
                  ExtractFailure& failure) {
    const PhaseClock clock(InstallPhase::Records);
    for (;;) {
        if (Stopped(stop)) return false;
        ArchiveRecordHeader header;
        // The whole header is checked before the output is created, and so is
        // the data length of every record that fits half the source's buffer:
        // such a damaged record never replaces an existing file. A longer one
        // is found short as it is copied; the journal puts back what it replaced.
        const RecordStatus status = ReadArchiveRecordHeader(source, kMaxStoredNameLength, header);
        if (status == RecordStatus::End) return true;
        if (status != RecordStatus::Ok) return Damaged(failure);
        std::wstring name;
        if (!framework::DecodeGbkStrictly(header.name, name)) return Damaged(failure);
        const std::wstring path = folder + name;
        // A sound name that this folder cannot hold: the folder is too deep.
        if (name.size() > kMaxNameLength || path.size() > kMaxExtendedPathLength) {
            return Failed(failure, ExtractFailure::Kind::WriteFailed, path, ERROR_FILENAME_EXCED_RANGE);
        }

        RecordOutput output(path);
        if (!output.Created()) return Failed(failure, ExtractFailure::Kind::WriteFailed, path, output.Error());
        if (!WriteRecordData(source, output.Handle(), path, header, stop, failure)) return false;
        output.Keep();
        LogLine({L"file: ", path});
    }
}

// The records as the library writes them into its pipe. `taken` is false when
// the library did not take the pipe, and nothing was written.
bool ExtractStreamed(UnCompressFileFunction decode, const LibrarySource& source, const std::wstring& folder,
                     WorkerStop stop, ExtractFailure& failure, bool& taken) {
    taken = false;
    DecoderPipe pipe(decode, source.Ansi());
    if (pipe.WaitForLibrary() != DecoderPipe::Start::Streaming) return false;
    ArchiveStreamSource records(pipe.Handle(), kCopyPieceSize);
    const bool written = WriteRecords(records, folder, stop, failure);
    const DecoderPipe::Outcome outcome = pipe.Finish();
    taken = outcome != DecoderPipe::Outcome::NotTaken;
    if (!taken || !written) return false;
    return outcome == DecoderPipe::Outcome::Decoded || Damaged(failure);
}

// Runs `work`, which calls the library on the archive, so that a stop it
// honours cuts the library's decode short: a second way into the archive,
// through which a stop empties it under the library's feet (the library's
// own reading handle shares writing). A missing or read-only archive is
// decoded to its end.
bool RunStoppable(const LibrarySource& source, WorkerStop stop, const std::function<bool()>& work) {
    if (stop == WorkerStop::Ignored) return work();
    framework::FileHandle archive(::CreateFileW(framework::ExtendedLengthPath(source.Path()).c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!archive) return !WorkerStopRequested() && work();
    return DecodeUnlessStopped(archive.Get(), work);
}

// The library's UnCompressFile of the archive into the temporary file.
bool DecodeToFile(UnCompressFileFunction decode, const LibrarySource& source, const std::wstring& temporaryPath,
                  WorkerStop stop) {
    std::string output;
    if (!framework::EncodeAnsiExactly(temporaryPath, output)) return false;
    return RunStoppable(source, stop, [&] {
        const PhaseClock clock(InstallPhase::Decode);
        return decode(source.Ansi().c_str(), output.c_str());
    });
}

// The records through a temporary file: beside them, unless the library
// cannot be given that path. The journal knows of it, so that a run that is
// killed leaves it to the next.
bool ExtractThroughFile(UnCompressFileFunction decode, const LibrarySource& source, const std::wstring& destination,
                        const std::wstring& folder, WorkerStop stop, ExtractFailure& failure) {
    const std::wstring temporaryName = framework::FromUtf8(norix::formats::kExtractorTemporaryName);
    std::string ansiTemporary;
    const std::wstring temporaryFolder =
        IsLibraryPath(destination + temporaryName, ansiTemporary) ? destination : Session().workspaceDir;
    const std::wstring temporaryPath = temporaryFolder + temporaryName;
    if (!Session().journal.PrepareFileForWriting(temporaryPath)) {
        return Failed(failure, ExtractFailure::Kind::FolderUnusable, temporaryFolder, ::GetLastError());
    }
    const TemporaryFile temporary(temporaryPath);
    if (!DecodeToFile(decode, source, temporary.Path(), stop)) return Damaged(failure);

    const framework::FileHandle records(::CreateFileW(temporary.Path().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!records) return Damaged(failure);
    ArchiveStreamSource recordSource(records.Get(), kCopyPieceSize);
    return WriteRecords(recordSource, folder, stop, failure);
}

}  // namespace

bool ExtractArchiveWith(UnCompressFileFunction decode, const std::wstring& archivePath,
                        const std::wstring& destination, WorkerStop stop, DecodeRoute route,
                        ExtractFailure& failure) {
    failure = ExtractFailure{};
    if (decode == nullptr) return Damaged(failure);
    // The folder part, of any length: its files take the "\\?\" forms.
    const std::size_t lastBackslash = destination.find_last_of(L'\\');
    const std::wstring folder = lastBackslash == std::wstring::npos ? L"" : destination.substr(0, lastBackslash + 1);
    if (folder.size() > kMaxExtendedPathLength) {
        return Failed(failure, ExtractFailure::Kind::FolderUnusable, destination, ERROR_FILENAME_EXCED_RANGE);
    }
    {
        // A folder that is read-only, denied or gone is told apart from a
        // damaged archive before anything is decoded. The journal knows of
        // the probe, so that a run killed while it is there leaves it to the next.
        const std::wstring probePath = folder + framework::FromUtf8(norix::formats::kExtractorTemporaryName);
        if (!Session().journal.PrepareFileForWriting(probePath)) {
            return Failed(failure, ExtractFailure::Kind::FolderUnusable, folder, ::GetLastError());
        }
        const TemporaryFile probe(probePath);
        const framework::FileHandle file(::CreateFileW(probe.ExtendedPath().c_str(), GENERIC_WRITE, 0, nullptr,
                                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return Failed(failure, ExtractFailure::Kind::FolderUnusable, folder, ::GetLastError());
    }

    const LibrarySource source(archivePath);
    if (!source.Usable()) return Damaged(failure);
    if (route == DecodeRoute::Streamed) {
        bool taken = false;
        const bool extracted =
            RunStoppable(source, stop, [&] { return ExtractStreamed(decode, source, folder, stop, failure, taken); });
        if (taken || Stopped(stop)) return extracted;
    }
    return ExtractThroughFile(decode, source, destination, folder, stop, failure);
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

}  // namespace norix::setup
