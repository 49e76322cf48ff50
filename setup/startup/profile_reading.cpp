#include "setup/startup/profile_reading.h"

#include <string>

#include "formats/payload_trailer.h"
#include "formats/setup_profile.h"
#include "setup/framework/exception.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/ini_file.h"
#include "setup/framework/text_encoding.h"
#include "setup/framework/text_utils.h"
#include "setup/install/install_session.h"
#include "setup/ui/install_space.h"

namespace norix::setup {

void ReadSetupProfile(InstallSession& session) {
    ProductPlace& product = session.product;
    ProfileValues& values = session.profile;
    product.brandName.clear();
    product.mainExeName.clear();
    values = ProfileValues{};
    std::wstring path = session.workspaceDir + framework::FromUtf8(norix::formats::kProfileFileName);
    if (!framework::FileExists(path)) return;
    try {
        framework::IniFile profile(path);
        const std::wstring main =
            profile.ReadString(norix::formats::kProfileSection, norix::formats::kProfileMainKey, L"");
        product.mainExeName = framework::UpperCase(main);
        product.brandName = norix::formats::BrandNameOfMainProgram(main);
        const auto size = [&](const char* key) {
            return ParseByteCount(profile.ReadString(norix::formats::kSetupSizesSection, key, L""));
        };
        values.installSpaceNeeded = size(norix::formats::kInstalledSizeKey) + size(norix::formats::kExpansionSizeKey);
        const auto entryValue = [&](const char* key) {
            return profile.ReadString(norix::formats::kUninstallSection, key, L"");
        };
        values.programsEntry.displayName = entryValue(norix::formats::kUninstallDisplayNameKey);
        values.programsEntry.displayVersion = entryValue(norix::formats::kUninstallDisplayVersionKey);
        values.programsEntry.publisher = entryValue(norix::formats::kUninstallPublisherKey);
        values.programsEntry.quietSwitch = entryValue(norix::formats::kUninstallQuietSwitchKey);
    } catch (const framework::Exception&) {
        // Shows only as an empty brand name, which start-up reports.
    }
}

}  // namespace norix::setup
