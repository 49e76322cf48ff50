#include "setup/shell/file_type.h"

#include <windows.h>
#include <shlobj.h>

#include "setup/framework/registry.h"

namespace norix::setup {

namespace {

const char kOpenCommandKey[] = "\\shell\\open\\command";
const char kDefaultIconKey[] = "\\DefaultIcon";

void NotifyAssociationsChanged() {
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_DWORD, nullptr, nullptr);
}

bool CreateWithDefault(framework::TRegistry& registry, const std::string& key,
                       const std::string& value) {
    if (!registry.OpenKey(key, true)) return false;
    const bool written = registry.WriteString("", value);
    registry.CloseKey();
    return written;
}

bool WriteLayout(const std::string& extension, const std::string& progId,
                 const std::string& programPath, int iconIndex) {
    framework::TRegistry registry(HKEY_CLASSES_ROOT);
    if (!CreateWithDefault(registry, extension, progId)) return false;
    if (!CreateWithDefault(registry, progId + kOpenCommandKey, OpenCommandFor(programPath))) {
        return false;
    }
    if (!CreateWithDefault(registry, progId + kDefaultIconKey,
                           programPath + "," + std::to_string(iconIndex))) {
        return false;
    }
    NotifyAssociationsChanged();
    return true;
}

// A key must exist to be deleted; the caller stops at the first one missing.
bool ExistsThenDelete(framework::TRegistry& registry, const std::string& key, bool& deleted) {
    if (!registry.OpenKey(key, false)) return false;
    registry.CloseKey();
    deleted = registry.DeleteKey(key);
    return true;
}

bool RemoveLayout(const std::string& extension, const std::string& progId) {
    framework::TRegistry registry(HKEY_CLASSES_ROOT);
    bool deleted = false;
    // Only the outcome of the last deletion is reported.
    if (!ExistsThenDelete(registry, extension, deleted)) return false;
    if (!ExistsThenDelete(registry, progId + kOpenCommandKey, deleted)) return false;
    if (!ExistsThenDelete(registry, progId + kDefaultIconKey, deleted)) return false;
    NotifyAssociationsChanged();
    return deleted;
}

}  // namespace

std::string OpenCommandFor(const std::string& programPath) {
    return "\"" + programPath + "\" \"%1\"";
}

bool RegisterFileType(std::string extension, std::string programPath, bool reg, int iconIndex) {
    // An empty extension has no dot to drop, and as a key name it would stand
    // for HKEY_CLASSES_ROOT itself.
    if (extension.empty()) return false;
    const std::string progId = extension.substr(1) + "file";
    return reg ? WriteLayout(extension, progId, programPath, iconIndex)
               : RemoveLayout(extension, progId);
}

}  // namespace norix::setup
