// Reads and clears keys below HKEY_CLASSES_ROOT straight through the Win32
// registry API, independent of the code under test.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace norix::testing {

bool KeyExists(const std::wstring& key);

struct RegistryText {
    DWORD type = 0;
    std::wstring text;  // the stored UTF-16 text, terminating zero included
};
// The value `name` of `key` ("" for the default value), if there is one.
std::optional<RegistryText> ReadValue(const std::wstring& key, const std::wstring& name = L"");

// Creates `key` (and its parents) and writes a REG_SZ value.
void WriteText(const std::wstring& key, const std::wstring& name, const std::wstring& value);

void DeleteTree(const std::wstring& key);

}  // namespace norix::testing
