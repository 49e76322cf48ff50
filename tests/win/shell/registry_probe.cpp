#include "registry_probe.h"

#include "setup/framework/handles.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

bool KeyExists(const std::wstring& key) {
    framework::RegistryKey opened;
    return ::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.Put()) ==
           ERROR_SUCCESS;
}

std::optional<RegistryText> ReadValue(const std::wstring& key, const std::wstring& name) {
    framework::RegistryKey opened;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.Put()) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    RegistryText text;
    DWORD size = 0;
    if (::RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &text.type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.text.resize((size + 1) / sizeof(wchar_t));
    if (::RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &text.type,
                           reinterpret_cast<BYTE*>(&text.text[0]), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.text.resize(size / sizeof(wchar_t));
    return text;
}

void WriteText(const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    framework::RegistryKey opened;
    ::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      opened.Put(), nullptr);
    ::RegSetValueExW(opened.Get(), name.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void DeleteTree(const std::wstring& key) { ::RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str()); }

}  // namespace norix::testing
