#include "setup/shell/file_type.h"

#include "setup/common/install_log.h"

#include <windows.h>
#include <shlobj.h>

#include "setup/framework/registry.h"
#include "setup/framework/text_utils.h"

namespace norix::setup {

namespace {

const wchar_t kOpenCommandKey[] = L"\\shell\\open\\command";
const wchar_t kDefaultIconKey[] = L"\\DefaultIcon";

void NotifyAssociationsChanged() {
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_DWORD, nullptr, nullptr);
}

bool CreateWithDefault(framework::TRegistry& registry, const std::wstring& key,
                       const std::wstring& value) {
    bool written = false;
    if (registry.OpenKey(key, true)) {
        written = registry.WriteString(L"", value);
        registry.CloseKey();
    }
    LogLine({written ? L"registry: HKCR\\" : L"failed: registry HKCR\\", key, L" = ", value});
    return written;
}

bool WriteLayout(const std::wstring& extension, const std::wstring& progId,
                 const std::wstring& programPath, int iconIndex) {
    framework::TRegistry registry(HKEY_CLASSES_ROOT);
    if (!CreateWithDefault(registry, extension, progId)) return false;
    if (!CreateWithDefault(registry, progId + kOpenCommandKey, OpenCommandFor(programPath))) {
        return false;
    }
    if (!CreateWithDefault(registry, progId + kDefaultIconKey,
                           programPath + L"," + framework::DecimalText(iconIndex))) {
        return false;
    }
    NotifyAssociationsChanged();
    return true;
}

// A key must exist to be deleted; the caller stops at the first one missing.
bool ExistsThenDelete(framework::TRegistry& registry, const std::wstring& key, bool& deleted) {
    if (!registry.OpenKey(key, false)) return false;
    registry.CloseKey();
    deleted = registry.DeleteKey(key);
    return true;
}

bool RemoveLayout(const std::wstring& extension, const std::wstring& progId) {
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

std::wstring OpenCommandFor(const std::wstring& programPath) {
    return L"\"" + programPath + L"\" \"%1\"";
}

bool RegisterFileType(std::wstring extension, std::wstring programPath, bool reg, int iconIndex) {
    // An empty extension has no dot to drop, and as a key name it would stand
    // for HKEY_CLASSES_ROOT itself.
    if (extension.empty()) return false;
    const std::wstring progId = extension.substr(1) + L"file";
    return reg ? WriteLayout(extension, progId, programPath, iconIndex)
               : RemoveLayout(extension, progId);
}

}  // namespace norix::setup
