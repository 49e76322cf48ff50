#include "setup/framework/folder_security.h"

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "setup/framework/file_utils.h"

namespace norix::setup::framework {
namespace {

using SidBytes = std::vector<BYTE>;

SidBytes RunningUser() {
    KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put())) return {};
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const BYTE* first = static_cast<const BYTE*>(sid);
    return SidBytes(first, first + ::GetLengthSid(sid));
}

SidBytes WellKnown(WELL_KNOWN_SID_TYPE type) {
    SidBytes sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    if (!::CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
    sid.resize(size);
    return sid;
}

// Who may own the folder and write to it. The creator-owner and owner-rights
// entries stand for the owner and for whoever creates something inside, both
// of whom already need to be one of the others.
struct TrustedSids {
    SidBytes administrators = WellKnown(WinBuiltinAdministratorsSid);
    SidBytes system = WellKnown(WinLocalSystemSid);
    SidBytes user = RunningUser();
    SidBytes creatorOwner = WellKnown(WinCreatorOwnerSid);
    SidBytes ownerRights = WellKnown(WinCreatorOwnerRightsSid);

    static bool Same(const SidBytes& known, PSID sid) {
        return !known.empty() && ::EqualSid(const_cast<BYTE*>(known.data()), sid);
    }
    bool MayOwn(PSID sid) const { return Same(administrators, sid) || Same(system, sid) || Same(user, sid); }
    bool MayWrite(PSID sid) const { return MayOwn(sid) || Same(creatorOwner, sid) || Same(ownerRights, sid); }
};

// Every right that changes the folder, its contents or its access list.
const ACCESS_MASK kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                 FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL |
                                 MAXIMUM_ALLOWED;

bool OnlyTrustedMayWrite(PACL dacl, const TrustedSids& trusted) {
    if (dacl == nullptr) return false;  // no access list: everybody may do anything
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        if (!::GetAce(dacl, index, &ace)) return false;
        const ACE_HEADER* header = static_cast<const ACE_HEADER*>(ace);
        switch (header->AceType) {
        case ACCESS_DENIED_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_ACE_TYPE:
            continue;  // denials only take rights away
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
            // Both kinds keep the mask and the SID at the same places.
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            if ((allowed->Mask & kWriteRights) != 0 && !trusted.MayWrite(&allowed->SidStart)) return false;
            continue;
        }
        default:
            return false;  // an entry that cannot be judged is not trusted
        }
    }
    return true;
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
    // "C:\" keeps its backslash: without it the path means the current folder of drive C.
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

bool IsPlainFolderAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The head of a mount point's reparse data (a junction's or a mounted
// volume's), as the file system hands it out; the names follow it.
struct MountPointReparseData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteNameOffset;  // in bytes, into the names
    WORD substituteNameLength;  // in bytes
    WORD printNameOffset;
    WORD printNameLength;
};

const wchar_t kVolumeTargetPrefix[] = L"\\??\\Volume{";

bool TargetsVolume(HANDLE entry) {
    // The head, then the names; a volume's name is the first thing in them.
    union {
        MountPointReparseData head;
        BYTE bytes[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    } data;
    DWORD got = 0;
    if (!::DeviceIoControl(entry, FSCTL_GET_REPARSE_POINT, nullptr, 0, &data, sizeof data, &got, nullptr) ||
        got < sizeof data.head || data.head.tag != IO_REPARSE_TAG_MOUNT_POINT) {
        return false;
    }
    const std::size_t prefixBytes = std::wcslen(kVolumeTargetPrefix) * sizeof(wchar_t);
    const std::size_t start = sizeof data.head + data.head.substituteNameOffset;
    return data.head.substituteNameLength >= prefixBytes && start + prefixBytes <= got &&
           std::memcmp(data.bytes + start, kVolumeTargetPrefix, prefixBytes) == 0;
}

bool OwnedByAdministrators(HANDLE entry) {
    PSID owner = nullptr;
    LocalMemory descriptor;
    if (::GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Put())) != ERROR_SUCCESS ||
        owner == nullptr) {
        return false;
    }
    const TrustedSids trusted;
    return TrustedSids::Same(trusted.administrators, owner) || TrustedSids::Same(trusted.system, owner);
}

}  // namespace

bool IsAdministratorsVolumeMount(const std::wstring& folder) {
    const FileHandle entry(::CreateFileW(ExtendedLengthPath(WithoutTrailingBackslash(folder)).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return entry.Valid() && TargetsVolume(entry.Get()) && OwnedByAdministrators(entry.Get());
}

LocalMemory PrivateFolderDescriptor() {
    SidBytes user = RunningUser();
    if (user.empty()) return LocalMemory();
    LocalMemory userText;
    if (!::ConvertSidToStringSidW(user.data(), reinterpret_cast<LPWSTR*>(userText.Put()))) return LocalMemory();
    // P: protected, nothing inherited from the drive's root; OICI: files and
    // folders created inside get the same; FA: full access.
    const std::wstring text = std::wstring(L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FA;;;") +
                              static_cast<const wchar_t*>(userText.Get()) + L")";
    LocalMemory descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            text.c_str(), SDDL_REVISION_1, reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Put()), nullptr)) {
        return LocalMemory();
    }
    return descriptor;
}

bool CreatePrivateFolder(const std::wstring& path) {
    LocalMemory descriptor = PrivateFolderDescriptor();
    if (!descriptor) return false;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    return ::CreateDirectoryW(path.c_str(), &attributes) != 0;
}

FolderEntry::FolderEntry(const std::wstring& path, Access access)
    : path_(WithoutTrailingBackslash(path)), mayRemove_(access == Access::LookAndRemove) {
    const DWORD rights = READ_CONTROL | FILE_READ_ATTRIBUTES | (mayRemove_ ? DELETE : 0);
    handle_.Reset(::CreateFileW(path_.c_str(), rights,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const DWORD error = ::GetLastError();
    exists_ = handle_.Valid() || (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND);
}

bool FolderEntry::IsPlainFolder() const {
    if (!handle_) return false;
    FILE_ATTRIBUTE_TAG_INFO held{};
    if (!::GetFileInformationByHandleEx(handle_.Get(), FileAttributeTagInfo, &held, sizeof(held))) return false;
    // Asked twice: Windows shows a reparse point on the handle opened as
    // itself; Wine follows its host's links there and shows them only by path.
    return IsPlainFolderAttributes(held.FileAttributes) && IsPlainFolderAttributes(::GetFileAttributesW(path_.c_str()));
}

bool FolderEntry::IsPrivate() const {
    if (!IsPlainFolder()) return false;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    LocalMemory descriptor;
    if (::GetSecurityInfo(handle_.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                          &owner, nullptr, &dacl, nullptr,
                          reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Put())) != ERROR_SUCCESS) {
        return false;
    }
    const TrustedSids trusted;
    return owner != nullptr && trusted.MayOwn(owner) && OnlyTrustedMayWrite(dacl, trusted);
}

bool FolderEntry::RemoveIfEmpty() {
    if (!mayRemove_ || !IsPlainFolder()) return false;
    // A folder with anything in it refuses the deletion.
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!::SetFileInformationByHandle(handle_.Get(), FileDispositionInfo, &disposition, sizeof(disposition))) {
        return false;
    }
    handle_.Reset();  // the folder goes when its last handle closes
    exists_ = ::GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES;
    return !exists_;
}

}  // namespace norix::setup::framework
