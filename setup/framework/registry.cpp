#include "setup/framework/registry.h"

#include <vector>

namespace norix::setup::framework {

namespace {

// RegDeleteKeyA refuses a key that still has subkeys, so the tree is taken
// down from its leaves.
bool DeleteKeyTree(HKEY parent, const std::string& name) {
    {
        RegistryKey key;
        if (::RegOpenKeyExA(parent, name.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE,
                            key.Put()) != ERROR_SUCCESS) {
            return false;
        }
        // The names are collected before anything is deleted: deleting while
        // enumerating would shift the indices under the enumeration.
        std::vector<std::string> children;
        for (DWORD index = 0;; ++index) {
            char child[256];  // longest key name is 255 characters
            DWORD length = sizeof child;
            LONG result = ::RegEnumKeyExA(key.Get(), index, child, &length, nullptr, nullptr,
                                          nullptr, nullptr);
            if (result == ERROR_NO_MORE_ITEMS) break;
            if (result != ERROR_SUCCESS) return false;
            children.emplace_back(child, length);
        }
        for (const std::string& child : children) {
            // A child that stays makes the deletion of this key fail below.
            DeleteKeyTree(key.Get(), child);
        }
    }
    return ::RegDeleteKeyA(parent, name.c_str()) == ERROR_SUCCESS;
}

}  // namespace

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    RegistryKey opened;
    LONG result;
    if (canCreate) {
        result = ::RegCreateKeyExA(rootKey_, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS, nullptr, opened.Put(), nullptr);
    } else {
        result = ::RegOpenKeyExA(rootKey_, key.c_str(), 0, KEY_ALL_ACCESS, opened.Put());
    }
    if (result != ERROR_SUCCESS) return false;
    currentKey_ = std::move(opened);
    return true;
}

bool TRegistry::WriteString(const std::string& name, const std::string& value) {
    if (!currentKey_) return false;
    const DWORD size = static_cast<DWORD>(value.size() + 1);
    return ::RegSetValueExA(currentKey_.Get(), name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.c_str()), size) == ERROR_SUCCESS;
}

bool TRegistry::DeleteKey(const std::string& key) {
    // An empty name would take the root key itself.
    if (key.empty()) return false;
    return DeleteKeyTree(rootKey_, key);
}

}  // namespace norix::setup::framework
