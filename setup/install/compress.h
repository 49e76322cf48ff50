// CCompress binds the setup to the compression library at run time and
// unpacks archives (ArchiveRecords inside one compressed stream) into folders.
//
// The library names its files in the system's ANSI code page. A path that code
// page cannot hold (a Chinese folder on an English system, say) never reaches
// it: such an archive is decoded from a copy in the workspace, and into a
// temporary file there, whose path is plain ASCII. Record names are GBK and
// are decoded before any file is made.
#pragma once

#include <windows.h>

#include <string>

#include "codec/exports/norixcpr_api.h"
#include "setup/framework/handles.h"

namespace norix::setup {

// Whether an extraction answers the install worker's stop request
// (worker_stop.h): between records, between pieces of a record, and inside
// the library's decode, which the stop cuts short.
enum class WorkerStop { Ignored, Honoured };

// Why an extraction failed, for the failure message: a damaged archive is the
// setup's fault, a file that cannot be written is the target's.
struct ExtractFailure {
    enum class Kind {
        None,
        Damaged,         // the archive cannot be decoded, or a record is malformed
        FolderUnusable,  // the destination folder takes no file (the decoded archive's)
        WriteFailed,     // a record's file cannot be created or written
    };
    Kind kind = Kind::None;
    std::wstring path;        // the folder or file that failed; empty for Damaged
    unsigned long error = 0;  // the system's error code for it; 0 for Damaged
};

class CCompress {
public:
    // Loads the library from libraryPath, which must be a full path. Never
    // fails outward: when the library cannot be loaded or lacks either file
    // export, the object stays empty and every ExtractArchive returns false.
    explicit CCompress(const std::wstring& libraryPath);
    ~CCompress();

    CCompress(const CCompress&) = delete;
    CCompress& operator=(const CCompress&) = delete;

    bool IsLoaded() const { return unCompressFile_ != nullptr; }

    // Unpacks the archive into the folder part of destination (callers pass a
    // folder ending in a backslash). True only if every record was written;
    // false as well when a stop it honours ended it early. On failure,
    // `failure` (where given) tells why.
    bool ExtractArchive(const std::wstring& archivePath, const std::wstring& destination,
                        WorkerStop stop = WorkerStop::Ignored, ExtractFailure* failure = nullptr);

private:
    void Unload();
    // The library's UnCompressFile of the archive into the temporary file.
    bool Decode(const std::wstring& archivePath, const std::wstring& temporaryPath, WorkerStop stop) const;

    framework::LoadedLibrary library_;
    CompressFileFunction compressFile_ = nullptr;  // resolved so that a wrong DLL is refused; never called
    UnCompressFileFunction unCompressFile_ = nullptr;
};

// Copies the folder part of path, up to and including its last backslash,
// into buffer (zero-filled first). False for a null or empty path, one longer
// than 256 characters, or a folder that does not fit; a path without a
// backslash leaves the buffer as it was. Capacity counts characters.
bool FolderOfPath(const wchar_t* path, wchar_t* buffer, std::size_t capacity);

// The end of the workspace, for the start-up guard and the close handler:
// destroys TheCompressor first (the library's file lies in the workspace and
// cannot go while it is loaded), then empties and removes WorkspaceDir, but
// only while it is a private folder (see framework::FolderEntry): a folder the
// setup refused to use, or a link in its place, is left as it is. Reports
// nothing; what cannot be deleted stays.
void ReleaseWorkspace();

}  // namespace norix::setup
