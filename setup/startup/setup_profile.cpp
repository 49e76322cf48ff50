#include "setup/startup/setup_profile.h"

#include "formats/payload_trailer.h"
#include "setup/common/program_state.h"
#include "setup/framework/exception.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/ini_file.h"
#include "setup/framework/text_utils.h"

void ReadSetupProfile() {
    BrandName.clear();
    MainExeName.clear();
    std::string path = WorkspaceDir + norix::formats::kProfileFileName;
    if (!framework::FileExists(path)) return;
    try {
        std::string main;
        {
            framework::IniFile profile(path);
            main = profile.ReadString("brimset", "main", "");
        }
        MainExeName = framework::UpperCase(main);
        // The ".exe" goes; a value shorter than four characters is the brand as it is.
        BrandName = main.size() >= 4 ? main.substr(0, main.size() - 4) : main;
    } catch (const framework::Exception&) {
        // Shows only as an empty BrandName, which start-up reports.
    }
}
