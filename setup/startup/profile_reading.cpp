#include "setup/startup/profile_reading.h"

#include <string>

#include "formats/payload_trailer.h"
#include "formats/setup_profile.h"
#include "setup/common/program_state.h"
#include "setup/framework/exception.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/ini_file.h"
#include "setup/framework/text_encoding.h"
#include "setup/framework/text_utils.h"
#include "setup/ui/install_space.h"

namespace norix::setup {

void ReadSetupProfile() {
    BrandName.clear();
    MainExeName.clear();
    InstallSpaceNeeded = 0;
    ProgramsEntry = InstalledProgramsEntry{};
    std::wstring path = WorkspaceDir + framework::FromUtf8(norix::formats::kProfileFileName);
    if (!framework::FileExists(path)) return;
    try {
        framework::IniFile profile(path);
        const std::wstring main =
            profile.ReadString(norix::formats::kProfileSection, norix::formats::kProfileMainKey, L"");
        MainExeName = framework::UpperCase(main);
        BrandName = norix::formats::BrandNameOfMainProgram(main);
        const auto size = [&](const char* key) {
            return ParseByteCount(profile.ReadString(norix::formats::kSetupSizesSection, key, L""));
        };
        InstallSpaceNeeded = size(norix::formats::kInstalledSizeKey) + size(norix::formats::kExpansionSizeKey);
        const auto entryValue = [&](const char* key) {
            return profile.ReadString(norix::formats::kUninstallSection, key, L"");
        };
        ProgramsEntry.displayName = entryValue(norix::formats::kUninstallDisplayNameKey);
        ProgramsEntry.displayVersion = entryValue(norix::formats::kUninstallDisplayVersionKey);
        ProgramsEntry.publisher = entryValue(norix::formats::kUninstallPublisherKey);
        ProgramsEntry.quietSwitch = entryValue(norix::formats::kUninstallQuietSwitchKey);
    } catch (const framework::Exception&) {
        // Shows only as an empty BrandName, which start-up reports.
    }
}

}  // namespace norix::setup
