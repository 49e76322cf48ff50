// Reads and clears keys below HKEY_CLASSES_ROOT straight through the Win32
// registry API, independent of the code under test.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace norix::testing {

bool KeyExists(const std::string& key);

struct RegistryText {
    DWORD type = 0;
    std::string bytes;  // the stored data, terminating zero included
};
// The value `name` of `key` ("" for the default value), if there is one.
std::optional<RegistryText> ReadValue(const std::string& key, const std::string& name = "");

// Creates `key` (and its parents) and writes a REG_SZ value.
void WriteText(const std::string& key, const std::string& name, const std::string& value);

void DeleteTree(const std::string& key);

}  // namespace norix::testing
