// Owners and access lists as Windows reports them, with SIDs as text
// ("S-1-5-32-544"), for tests that read back what a folder was given.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace norix::testing {

struct AccessEntry {
    std::string sid;
    BYTE type;  // ACCESS_ALLOWED_ACE_TYPE, ACCESS_DENIED_ACE_TYPE, ...
    ACCESS_MASK mask;
    BYTE flags;  // inheritance: OBJECT_INHERIT_ACE, CONTAINER_INHERIT_ACE, ...

    bool operator==(const AccessEntry& other) const {
        return sid == other.sid && type == other.type && mask == other.mask && flags == other.flags;
    }
};

struct AccessList {
    bool read = false;  // the descriptor could be read
    std::string owner;  // "" when the descriptor names none
    bool isProtected = false;
    bool hasList = false;  // false: no access list, everybody may do anything
    std::vector<AccessEntry> entries;
};

AccessList AccessListOf(PSECURITY_DESCRIPTOR descriptor);
AccessList ReadAccessList(const std::wstring& path);

std::string RunningUserSid();
const char kAdministratorsSid[] = "S-1-5-32-544";
const char kSystemSid[] = "S-1-5-18";
const char kEveryoneSid[] = "S-1-1-0";

// Sets the access list of `path` from its SDDL text (e.g. L"D:(A;OICI;FA;;;WD)").
bool SetAccessList(const std::wstring& path, const wchar_t* sddl);

}  // namespace norix::testing
