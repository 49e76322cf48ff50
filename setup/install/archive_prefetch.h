// Decoding ahead of the install worker.
//
// The worker's time goes to two things that do not need each other: the
// library decoding an archive, and writing the records of the archive decoded
// before it. So a thread of its own decodes the product archive and, ahead of
// the worker, the directory archives it holds, in the order in which the
// worker will expand them (each folder's entries in the order of the folder
// listing, depth first), while the worker writes out what was decoded before.
//
// The product archive is decoded where the worker would decode it, into the
// install folder's temporary file. Beyond it the thread works only in the
// workspace: it copies a directory archive's bytes out of its decoded parent
// into a file of its own, decodes that, and keeps the result there until the
// worker asks for it. So the install folder changes exactly as it does
// without it, but for the directory archives' temporary files, which their
// folders never see.
// Whatever is not decoded ahead, or whose member on disk turns out to hold
// other bytes than those decoded, the worker decodes itself as before; so a
// decode that fails ahead (a damaged archive, a full disk) is simply done
// again by the worker, which then fails in its own way at its own moment.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "setup/framework/handles.h"

namespace norix::setup {

class CCompress;

class ArchivePrefetch {
public:
    // Starts the thread on `productArchive`, which unpacks into `installDir`;
    // its files go to `workspace` (a folder ending in a backslash).
    ArchivePrefetch(const CCompress& compressor, std::string productArchive, std::string installDir,
                    std::string workspace);
    // Cuts short a decode under way, ends the thread and deletes every file
    // it made that the worker did not take.
    ~ArchivePrefetch();
    ArchivePrefetch(const ArchivePrefetch&) = delete;
    ArchivePrefetch& operator=(const ArchivePrefetch&) = delete;

    // The decoded content of the archive at `archivePath`, waiting for its
    // decode if need be: the path of a file that the caller now owns and
    // deletes. Empty when the archive was not decoded ahead, its decode
    // failed, or the file at archivePath no longer holds the bytes decoded;
    // the caller then decodes it itself.
    std::string Take(const std::string& archivePath);

    // Before the worker deletes a file that Take gave it: waits until the
    // thread has read what it needs of it.
    void Release(const std::string& decodedPath);

private:
    struct Job;

    static DWORD WINAPI ThreadProc(LPVOID self);
    void Run();
    // Blocks on changed_ until `ready` holds; lock_ is held around every call.
    template <typename Ready>
    void WaitUntil(Ready ready);
    bool Decode(Job& job);
    // The directory archives that the decoded archive holds, copied out into
    // files of their own, in the order the worker will come to them.
    std::vector<std::unique_ptr<Job>> Children(const Job& job);
    bool HasRoom(std::uint64_t sourceSize) const;
    std::string NewWorkspaceFile(const char* extension);

    const CCompress& compressor_;
    const std::string workspace_;

    // The plain Windows primitives rather than the C++ library's threads:
    // they cost the setup's file nothing.
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
    std::vector<std::unique_ptr<Job>> jobs_;  // every job, in the order made
    std::vector<Job*> toDo_;                  // the next job last
    Job* wanted_ = nullptr;                   // the job the worker waits for
    int readyAhead_ = 0;                      // decoded and not yet taken
    bool cancelled_ = false;
    bool finished_ = false;                   // the thread has ended
    framework::FileHandle cutHandle_;         // a private source under decode, emptied to cut it short
    unsigned fileNumber_ = 0;                 // touched by the thread only

    framework::KernelHandle thread_;
};

// The prefetch of the running install worker, consulted by its extractions;
// null when none runs. Set and cleared by the worker only.
extern ArchivePrefetch* WorkerPrefetch;

}  // namespace norix::setup
