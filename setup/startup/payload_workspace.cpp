#include "setup/startup/payload_workspace.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "formats/archive_record.h"
#include "formats/payload_trailer.h"
#include "setup/common/install_log.h"
#include "setup/framework/exception.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/folder_security.h"
#include "setup/framework/seams.h"
#include "setup/framework/text_encoding.h"
#include "setup/install/install_session.h"
#include "setup/install/library_binding.h"

namespace norix::setup {

namespace {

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

// The library is copied into the workspace and loaded with administrator
// rights, and the workspace lies where every user may create folders: it must
// be the setup's own. It is created here with a private access list, or is a
// private folder left over from an earlier run. Anything else at its path (a
// file, a link or junction, a folder that another user owns or may write to)
// is not used; an empty plain folder among those is replaced.
bool ClaimWorkspace(const std::wstring& folder) {
    if (framework::CreatePrivateFolder(folder)) return true;
    {
        framework::FolderEntry existing(folder, framework::FolderEntry::Access::LookAndRemove);
        if (!existing.Exists()) return false;  // it cannot be created
        if (existing.IsPrivate()) return true;
        if (!existing.RemoveIfEmpty()) return false;
    }
    return framework::CreatePrivateFolder(folder);
}

}  // namespace

void ExtractPayloadMember(framework::FileHandle& setupFile, int index, const std::wstring& name) {
    using namespace norix::formats;
    if (index < 0 || index >= kPayloadMemberCount || !setupFile) FailCopy(setupFile);
    HANDLE source = setupFile.Get();
    PayloadByteReader read = [source](std::uint64_t offset, unsigned char* buffer, std::size_t size) {
        return ReadExactly(source, offset, buffer, size);
    };
    // The locator checks each distance in 64 bits against the file's start and
    // the 2 GiB limit, so lengths near 4 GiB cannot wrap around.
    PayloadMemberLocation member;
    if (LocatePayloadMember(PayloadEnd(SizeOf(source), read), index, Session().payloadMemberLengths, read, member) !=
        PayloadStatus::Ok) {
        FailCopy(setupFile);
    }
    Session().payloadMemberLengths[index] = member.length;
    if (!SeekTo(source, member.offset)) FailCopy(setupFile);

    std::wstring target = Session().workspaceDir + name;
    framework::FileHandle output(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output) FailCopy(setupFile);

    std::uint32_t done = 0;
    while (done < member.length) {
        DWORD wanted = std::min(member.length - done, kCopyPieceSize);
        // One buffer per chunk, gone before the next: a member of any size
        // never holds more than one chunk in memory.
        std::vector<unsigned char> chunk(wanted, 0);
        DWORD read = 0;
        if (!::ReadFile(source, chunk.data(), wanted, &read, nullptr) || read == 0) FailCopy(setupFile);
        done += read;
        if (!framework::WriteAll(output.Get(), chunk.data(), read)) FailCopy(setupFile);
    }
}

bool PrepareWorkspace() { return PrepareWorkspaceFrom(framework::ModuleFileName()); }

bool PrepareWorkspaceFrom(const std::wstring& setupPath) {
    using namespace norix::formats;
    InstallSession& session = Session();
    const std::wstring& workspace = session.workspaceDir;
    if (!ClaimWorkspace(workspace)) {
        // Nothing is copied into a folder that is not the setup's own.
        ShowStartupMessage(StartupMessage::Folder);
        return false;
    }
    try {
        framework::FileHandle setupFile(::CreateFileW(setupPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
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
            ExtractPayloadMember(setupFile, index, framework::FromUtf8(PayloadMemberFileName(index)));
        }
        setupFile.Reset();

        for (const char* name : {kProductArchiveFileName, kLibraryFileName, kLanguageArchiveFileName, kProfileFileName}) {
            if (!framework::FileExists(workspace + framework::FromUtf8(name))) {
                ShowStartupMessage(StartupMessage::Copy);
                return false;
            }
        }

        session.library = std::make_unique<LibraryBinding>(workspace + framework::FromUtf8(kLibraryFileName));
        if (session.library->ExtractArchive(workspace + framework::FromUtf8(kLanguageArchiveFileName), workspace)) {
            return true;
        }
        // Unloaded now, so that the workspace can be emptied.
        session.library.reset();
        ShowStartupMessage(StartupMessage::Copy);
        return false;
    } catch (...) {
        ShowStartupMessage(StartupMessage::Copy);
        return false;
    }
}

}  // namespace norix::setup
