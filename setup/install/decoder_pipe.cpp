#include "setup/install/decoder_pipe.h"

#include <utility>

#include "setup/framework/text_encoding.h"
#include "setup/framework/text_utils.h"
#include "setup/install/phase_log.h"

namespace norix::setup {

namespace {

// The library writes in pieces of 64 KB; a pipe that holds several lets it
// decode on while the setup writes a file.
constexpr DWORD kPipeBufferSize = 1024 * 1024;

LONG PipesMade = 0;

std::wstring NewPipeName() {
    return L"\\\\.\\pipe\\NORIXInstall-" + framework::DecimalText(::GetCurrentProcessId()) + L"-" +
           framework::DecimalText(::InterlockedIncrement(&PipesMade));
}

}  // namespace

DecoderPipe::DecoderPipe(UnCompressFileFunction decode, std::string ansiSource)
    : decode_(decode), source_(std::move(ansiSource)) {
    const std::wstring name = NewPipeName();
    pipeName_ = framework::ToUtf8(name);  // ASCII: the same bytes in every code page
    pipe_.Reset(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                   kPipeBufferSize, 0, nullptr));
    if (!pipe_) return;
    thread_.Reset(::CreateThread(nullptr, 0, &DecodeThread, this, 0, nullptr));
    if (!thread_) pipe_.Reset();
}

DecoderPipe::~DecoderPipe() {
    pipe_.Reset();
    if (thread_) ::WaitForSingleObject(thread_.Get(), INFINITE);
}

DWORD WINAPI DecoderPipe::DecodeThread(LPVOID self) {
    DecoderPipe& pipe = *static_cast<DecoderPipe*>(self);
    {
        const PhaseClock clock(InstallPhase::Decode);
        pipe.decoded_ = pipe.decode_(pipe.source_.c_str(), pipe.pipeName_.c_str());
    }
    // The setup may be waiting for the library to open the pipe. A client of
    // our own gets through only when the library never did (the pipe takes
    // one), and ends that wait.
    const framework::FileHandle release(
        ::CreateFileA(pipe.pipeName_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    pipe.pipeNotTaken_ = release.Valid();
    return 0;
}

DecoderPipe::Start DecoderPipe::WaitForLibrary() {
    if (!thread_) return Start::NotTaken;
    // A client that came before this call, and one that has already gone, count as connected.
    const bool connected = ::ConnectNamedPipe(pipe_.Get(), nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED ||
                           ::GetLastError() == ERROR_NO_DATA;
    ULONG client = 0;
    if (connected && ::GetNamedPipeClientProcessId(pipe_.Get(), &client) && client == ::GetCurrentProcessId()) {
        return Start::Streaming;
    }
    // Another process got in first, or the pipe broke: the library's writes
    // fail from here on, and nothing of it is read.
    pipe_.Reset();
    ::WaitForSingleObject(thread_.Get(), INFINITE);
    thread_.Reset();
    return Start::NotTaken;
}

DecoderPipe::Outcome DecoderPipe::Finish() {
    pipe_.Reset();
    if (thread_) ::WaitForSingleObject(thread_.Get(), INFINITE);
    thread_.Reset();
    if (pipeNotTaken_) return Outcome::NotTaken;
    return decoded_ ? Outcome::Decoded : Outcome::Failed;
}

}  // namespace norix::setup
