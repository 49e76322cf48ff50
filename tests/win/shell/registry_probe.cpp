#include "registry_probe.h"

#include "setup/framework/handles.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

bool KeyExists(const std::string& key) {
    framework::RegistryKey opened;
    return ::RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.Put()) ==
           ERROR_SUCCESS;
}

std::optional<RegistryText> ReadValue(const std::string& key, const std::string& name) {
    framework::RegistryKey opened;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.Put()) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    RegistryText text;
    DWORD size = 0;
    if (::RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &text.type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.bytes.resize(size);
    if (::RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &text.type,
                           reinterpret_cast<BYTE*>(&text.bytes[0]), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.bytes.resize(size);
    return text;
}

void WriteText(const std::string& key, const std::string& name, const std::string& value) {
    framework::RegistryKey opened;
    ::RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      opened.Put(), nullptr);
    ::RegSetValueExA(opened.Get(), name.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
}

void DeleteTree(const std::string& key) { ::RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str()); }

}  // namespace norix::testing
