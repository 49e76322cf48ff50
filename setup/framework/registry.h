// The registry class of the framework: one open key at a time below a root
// key, in the manner of the form framework's registry object.
#pragma once

#include <windows.h>

#include <string>

#include "setup/framework/handles.h"

namespace norix::setup::framework {

class TRegistry {
public:
    explicit TRegistry(HKEY rootKey) : rootKey_(rootKey) {}

    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // The open key, or null when none is open.
    HKEY CurrentKey() const { return currentKey_.Get(); }

    // Opens `key` below the root with full access and makes it the current key,
    // closing the previous one. With `canCreate` the key is created (non-volatile)
    // where it is missing; without it a missing key fails.
    // OpenKey and the writes below leave the system's error for GetLastError
    // when they fail.
    bool OpenKey(const std::wstring& key, bool canCreate);

    // Writes a REG_SZ value into the current key, stored with its terminating
    // zero. An empty name is the key's default value.
    bool WriteString(const std::wstring& name, const std::wstring& value);

    // Writes a REG_DWORD value into the current key.
    bool WriteInteger(const std::wstring& name, DWORD value);

    // After this the next key name is again taken from the root.
    void CloseKey() { currentKey_.Reset(); }

    // Deletes `key` below the root together with everything below it.
    bool DeleteKey(const std::wstring& key);

private:
    HKEY rootKey_;
    RegistryKey currentKey_;
};

}  // namespace norix::setup::framework
