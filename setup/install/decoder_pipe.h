// The library's decode of an archive, read by the setup as the library writes
// it: the library takes a file path for its output, and is given the path of
// a pipe of this process. The records then reach their files while the decode
// goes on, and the decoded archive never lies on the disk as a whole.
//
// The decode runs on a thread of its own, which ends when the library returns.
// Only the library of this process may write into the pipe: a client of any
// other process is refused (it could hand the setup files of its own).
#pragma once

#include <windows.h>

#include <string>

#include "codec/exports/norixcpr_api.h"
#include "setup/framework/handles.h"

namespace norix::setup {

class DecoderPipe {
public:
    // Starts decoding the archive at `ansiSource` (a path in the ANSI code
    // page) into a new pipe.
    DecoderPipe(UnCompressFileFunction decode, std::string ansiSource);
    // Closes the pipe, so that a decode still writing fails at its next
    // write, and waits for the thread.
    ~DecoderPipe();
    DecoderPipe(const DecoderPipe&) = delete;
    DecoderPipe& operator=(const DecoderPipe&) = delete;

    enum class Start {
        Streaming,  // the library opened the pipe: read the decoded archive from Handle()
        NotTaken,   // the library ended without opening the pipe, or no pipe or thread could be made
    };
    // Waits until the library has opened the pipe or ended.
    Start WaitForLibrary();

    HANDLE Handle() const { return pipe_.Get(); }

    enum class Outcome {
        Decoded,   // the library decoded the whole archive
        Failed,    // it did not: a damaged archive, whose end came early
        NotTaken,  // the end came from our own client: the library never opened the pipe
    };
    // After the decoded archive was read to its end, or to end the decode
    // early: closes the pipe, waits for the library and gives its answer.
    Outcome Finish();

private:
    static DWORD WINAPI DecodeThread(LPVOID self);

    UnCompressFileFunction decode_;
    std::string source_;
    std::string pipeName_;
    framework::FileHandle pipe_;
    framework::KernelHandle thread_;
    bool decoded_ = false;        // the library's answer, written by the thread before it ends
    bool pipeNotTaken_ = false;   // written by the thread before it ends
};

}  // namespace norix::setup
