#include "setup/shell/installed_programs.h"

#include "setup/framework/registry.h"
#include "setup/framework/text_utils.h"
#include "setup/shell/brand_shortcuts.h"

namespace norix::setup {

namespace {

const wchar_t kInstalledProgramsRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

}  // namespace

std::wstring InstalledProgramsKey(const std::wstring& brand) { return kInstalledProgramsRoot + brand; }

std::wstring InstallDateText(const SYSTEMTIME& date) {
    const auto twoDigits = [](unsigned value) {
        return std::wstring(1, static_cast<wchar_t>(L'0' + value / 10 % 10)) + static_cast<wchar_t>(L'0' + value % 10);
    };
    return framework::DecimalText(date.wYear) + twoDigits(date.wMonth) + twoDigits(date.wDay);
}

bool WriteInstalledProgramsEntry(const ProductPlace& place, const InstalledProgramsEntry& entry,
                                 std::uint64_t installedBytes) {
    if (entry.displayName.empty()) return true;
    framework::TRegistry registry(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(InstalledProgramsKey(place.brandName), true)) return false;
    const std::wstring uninstaller = Quoted(UninstallerPath(place));
    SYSTEMTIME today{};
    ::GetLocalTime(&today);
    const struct {
        const wchar_t* name;
        std::wstring value;
    } texts[] = {
        {L"DisplayName", entry.displayName},
        {L"DisplayVersion", entry.displayVersion},
        {L"Publisher", entry.publisher},
        // The executable's first icon, by the index the shell reads.
        {L"DisplayIcon", place.installDir + place.mainExeName + L",0"},
        {L"UninstallString", uninstaller},
        {L"InstallLocation", place.installDir},
        {L"InstallDate", InstallDateText(today)},
    };
    for (const auto& text : texts) {
        if (!registry.WriteString(text.name, text.value)) return false;
    }
    // Without a quiet switch the uninstaller asks its questions: a deployment
    // tool that ran it as the quiet one would wait on a window nobody sees.
    if (!entry.quietSwitch.empty() &&
        !registry.WriteString(L"QuietUninstallString", uninstaller + L" " + entry.quietSwitch)) {
        return false;
    }
    // The installed programs read EstimatedSize as a DWORD of KiB.
    const std::uint64_t kibibytes = (installedBytes + 1023) / 1024;
    const DWORD estimatedSize = kibibytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(kibibytes);
    return registry.WriteInteger(L"NoModify", 1) && registry.WriteInteger(L"NoRepair", 1) &&
           (estimatedSize == 0 || registry.WriteInteger(L"EstimatedSize", estimatedSize));
}

}  // namespace norix::setup
