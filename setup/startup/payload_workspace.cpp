#include "setup/startup/payload_workspace.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "formats/payload_trailer.h"
#include "setup/common/program_state.h"
#include "setup/framework/exception.h"
#include "setup/framework/file_utils.h"
#include "setup/install/compress.h"
#include "setup/startup/startup_messages.h"

std::uint32_t PayloadMemberLengths[4] = {0, 0, 0, 0};

namespace {

// The most a member copy holds in memory at once.
const std::uint32_t kChunkSize = 409600;

bool SeekTo(HANDLE file, std::uint64_t offset) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

bool ReadExactly(HANDLE file, std::uint64_t offset, unsigned char* buffer, std::size_t size) {
    if (!SeekTo(file, offset)) return false;
    std::size_t done = 0;
    while (done < size) {
        DWORD read = 0;
        if (!::ReadFile(file, buffer + done, static_cast<DWORD>(size - done), &read, nullptr) || read == 0) {
            return false;
        }
        done += read;
    }
    return true;
}

std::uint64_t SizeOf(HANDLE file) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

[[noreturn]] void FailCopy(framework::FileHandle& setupFile) {
    setupFile.Reset();
    throw framework::Exception("error");
}

bool WriteAll(HANDLE file, const unsigned char* data, DWORD size) {
    DWORD done = 0;
    while (done < size) {
        DWORD written = 0;
        // A write that reports success but moves nothing would repeat forever.
        if (!::WriteFile(file, data + done, size - done, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

void ExtractPayloadMember(framework::FileHandle& setupFile, int index, const std::string& name) {
    using namespace norix::formats;
    if (index < 0 || index >= kPayloadMemberCount || !setupFile) FailCopy(setupFile);
    HANDLE source = setupFile.Get();
    PayloadByteReader read = [source](std::uint64_t offset, unsigned char* buffer, std::size_t size) {
        return ReadExactly(source, offset, buffer, size);
    };
    // The locator checks each distance in 64 bits against the file's start and
    // the 2 GiB limit, so lengths near 4 GiB cannot wrap around.
    PayloadMemberLocation member;
    if (LocatePayloadMember(PayloadEnd(SizeOf(source), read), index, PayloadMemberLengths, read, member) !=
        PayloadStatus::Ok) {
        FailCopy(setupFile);
    }
    PayloadMemberLengths[index] = member.length;
    if (!SeekTo(source, member.offset)) FailCopy(setupFile);

    std::string target = WorkspaceDir + name;
    framework::FileHandle output(::CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output) FailCopy(setupFile);

    std::uint32_t done = 0;
    while (done < member.length) {
        DWORD wanted = std::min(member.length - done, kChunkSize);
        // One buffer per chunk, gone before the next: a member of any size
        // never holds more than one chunk in memory.
        std::vector<unsigned char> chunk(wanted, 0);
        DWORD read = 0;
        if (!::ReadFile(source, chunk.data(), wanted, &read, nullptr) || read == 0) FailCopy(setupFile);
        done += read;
        if (!WriteAll(output.Get(), chunk.data(), read)) FailCopy(setupFile);
    }
}

bool PrepareWorkspace() { return PrepareWorkspaceFrom(framework::ModuleFileName()); }

bool PrepareWorkspaceFrom(const std::string& setupPath) {
    using namespace norix::formats;
    if (!framework::DirectoryExists(WorkspaceDir) && !framework::CreateDir(WorkspaceDir)) {
        // Carry on: the first member copy fails as well and says so.
        ShowStartupMessage(StartupMessage::Folder);
    }
    try {
        framework::FileHandle setupFile(::CreateFileA(setupPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!setupFile) {
            ShowStartupMessage(StartupMessage::Open);
            return false;
        }
        HANDLE source = setupFile.Get();
        PayloadByteReader read = [source](std::uint64_t offset, unsigned char* buffer, std::size_t size) {
            return ReadExactly(source, offset, buffer, size);
        };
        // A signed setup carries its certificate table behind the payload.
        if (!HasPayloadEndMarker(PayloadEnd(SizeOf(source), read), read)) {
            ShowStartupMessage(StartupMessage::Marker);
            return false;
        }
        for (int index = 0; index < kPayloadMemberCount; ++index) {
            ExtractPayloadMember(setupFile, index, PayloadMemberFileName(index));
        }
        setupFile.Reset();

        for (const char* name : {"NORIXSetup.nzip", "norixcpr.dll", "Language.nzip", "default.ini"}) {
            if (!framework::FileExists(WorkspaceDir + name)) {
                ShowStartupMessage(StartupMessage::Copy);
                return false;
            }
        }

        delete TheCompressor;
        TheCompressor = new CCompress(WorkspaceDir + "norixcpr.dll");
        if (TheCompressor->ExtractArchive(WorkspaceDir + "Language.nzip", WorkspaceDir)) return true;
        // Unloaded now, so that the workspace can be emptied.
        delete TheCompressor;
        TheCompressor = nullptr;
        ShowStartupMessage(StartupMessage::Copy);
        return false;
    } catch (...) {
        ShowStartupMessage(StartupMessage::Copy);
        return false;
    }
}
