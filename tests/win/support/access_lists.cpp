/*
 * Turns Windows security descriptors into plain values that a test can compare. ReadAccessList
 * fetches the descriptor of a path and hands it to AccessListOf, which copies owner, flags and
 * entries out, so the result stays valid after the descriptor is freed. SetAccessList goes the
 * other way, from SDDL text to a path.
 */
#include "access_lists.h"

#include <aclapi.h>
#include <sddl.h>

#include "setup/framework/handles.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

// Windows allocates the text; LocalMemory holds it while it is copied into the string. A null or
// unconvertible SID gives "".
std::string SidText(PSID sid) {
    framework::LocalMemory text;
    if (sid == nullptr || !::ConvertSidToStringSidA(sid, reinterpret_cast<LPSTR*>(text.Put()))) return "";
    return static_cast<const char*>(text.Get());
}

}  // namespace

AccessList AccessListOf(PSECURITY_DESCRIPTOR descriptor) {
    AccessList list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    // A failure in one of these calls returns the list with `read` still false, which tells an
    // unreadable descriptor from one without entries.
    if (descriptor == nullptr || !::GetSecurityDescriptorControl(descriptor, &control, &revision) ||
        !::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) {
        return list;
    }
    list.read = true;
    list.owner = SidText(owner);
    list.isProtected = (control & SE_DACL_PROTECTED) != 0;
    // A DACL can be marked present and yet be null; both forms count as having no list.
    list.hasList = present && dacl != nullptr;
    for (DWORD index = 0; list.hasList && index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        if (!::GetAce(dacl, index, &ace)) break;
        // Allowed and denied entries keep the mask and the SID at the same places.
        auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // SidStart is the first field of a SID stored inside the entry, so its address serves as
        // the SID pointer.
        list.entries.push_back({SidText(&entry->SidStart), entry->Header.AceType, entry->Mask, entry->Header.AceFlags});
    }
    return list;
}

AccessList ReadAccessList(const std::wstring& path) {
    framework::LocalMemory descriptor;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, nullptr, nullptr,
                                reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Put())) != ERROR_SUCCESS) {
        return AccessList();
    }
    return AccessListOf(descriptor.Get());
}

std::string RunningUserSid() {
    framework::KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put())) return "";
    BYTE buffer[512];
    DWORD size = 0;
    if (!::GetTokenInformation(token.Get(), TokenUser, buffer, sizeof(buffer), &size)) return "";
    // The SID pointer leads into `buffer`, so the text has to be made before this function
    // returns.
    return SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

bool SetAccessList(const std::wstring& path, const wchar_t* sddl) {
    framework::LocalMemory descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl, SDDL_REVISION_1, reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Put()), nullptr)) {
        return false;
    }
    // Only the DACL is passed on; an owner named in the SDDL text is not applied.
    return ::SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.Get()) != 0;
}

}  // namespace norix::testing
