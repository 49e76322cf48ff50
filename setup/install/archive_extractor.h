// Unpacks an archive (ArchiveRecords inside one compressed stream) into a
// folder through the library's UnCompressFile.
//
// The library decodes into a pipe of this process, and each record reaches its
// file while the decode goes on (decoder_pipe.h). Where the library does not
// take the pipe, it decodes into a temporary file beside the records, which
// goes again on every way out.
//
// The library names its files in the system's ANSI code page. A path that code
// page cannot hold (a Chinese folder on an English system, say) never reaches
// it: such an archive is decoded from a copy in the workspace, and a temporary
// file goes there too, under a plain ASCII path. Record names are GBK and are
// decoded before any file is made.
//
// Every file is made through the install journal (install_journal.h): while
// one is open, a file that is replaced can be put back.
#pragma once

#include <cstddef>
#include <string>

#include "codec/exports/norixcpr_api.h"

namespace norix::setup {

// Whether an extraction answers the install worker's stop request
// (worker_stop.h): between records, between pieces of a record, and inside
// the library's decode, which the stop cuts short.
enum class WorkerStop { Ignored, Honoured };

// How the library's output reaches the records: through its pipe where it
// takes it, else through a temporary file; or through the file only.
enum class DecodeRoute { Streamed, ThroughFile };

// Why an extraction failed, for the failure message: a damaged archive is the
// setup's fault, a file that cannot be written is the target's.
struct ExtractFailure {
    enum class Kind {
        None,
        Damaged,         // the archive cannot be decoded, or a record is malformed
        FolderUnusable,  // the destination folder takes no file
        WriteFailed,     // a record's file cannot be created or written
    };
    Kind kind = Kind::None;
    std::wstring path;        // the folder or file that failed; empty for Damaged
    unsigned long error = 0;  // the system's error code for it; 0 for Damaged
};

// Unpacks the archive with `decode` (the library's UnCompressFile) into the
// folder part of destination (callers pass a folder ending in a backslash),
// which may lie past MAX_PATH; a record's name has at most MAX_PATH - 1
// characters. True only if every record was written; false as well when a stop it honours
// ended it early, and when `decode` is null. `failure` tells why.
bool ExtractArchiveWith(UnCompressFileFunction decode, const std::wstring& archivePath,
                        const std::wstring& destination, WorkerStop stop, DecodeRoute route,
                        ExtractFailure& failure);

// Copies the folder part of path, up to and including its last backslash,
// into buffer (zero-filled first). False for a null or empty path, one longer
// than 256 characters, or a folder that does not fit; a path without a
// backslash leaves the buffer as it was. Capacity counts characters.
bool FolderOfPath(const wchar_t* path, wchar_t* buffer, std::size_t capacity);

}  // namespace norix::setup
