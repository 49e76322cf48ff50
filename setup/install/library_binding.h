// The setup's binding to the compression library at run time: it loads the
// library by its full path, resolves its two file exports and unloads it
// again. Archives are decompressed through it (archive_extractor.h); nothing
// of the setup compresses.
#pragma once

#include <windows.h>

#include <string>

#include "codec/exports/norixcpr_api.h"
#include "setup/framework/handles.h"
#include "setup/install/archive_extractor.h"

namespace norix::setup {

class LibraryBinding {
public:
    // Loads the library from libraryPath, which must be a full path. Never
    // fails outward: when the library cannot be loaded or lacks either file
    // export, the object stays empty and every ExtractArchive returns false.
    explicit LibraryBinding(const std::wstring& libraryPath);
    ~LibraryBinding();

    LibraryBinding(const LibraryBinding&) = delete;
    LibraryBinding& operator=(const LibraryBinding&) = delete;

    bool IsLoaded() const { return unCompressFile_ != nullptr; }

    // Unpacks the archive into the folder part of destination (callers pass a
    // folder ending in a backslash). True only if every record was written;
    // false as well when a stop it honours ended it early. On failure,
    // `failure` (where given) tells why.
    bool ExtractArchive(const std::wstring& archivePath, const std::wstring& destination,
                        WorkerStop stop = WorkerStop::Ignored, ExtractFailure* failure = nullptr,
                        DecodeRoute route = DecodeRoute::Streamed);

private:
    void Unload();

    framework::LoadedLibrary library_;
    CompressFileFunction compressFile_ = nullptr;  // resolved so that a wrong DLL is refused; never called
    UnCompressFileFunction unCompressFile_ = nullptr;
};

}  // namespace norix::setup
