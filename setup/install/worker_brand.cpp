#include "setup/install/worker_brand.h"

#include "setup/common/program_state.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/text_utils.h"

namespace {

const char kShippedExeName[] = "NORIX.EXE";
const char kShippedSignatureName[] = "NORIX.EXE.SHA";

}  // namespace

BrandRename RenameBrandFile(const std::string& folder, const std::string& name) {
    if (MainExeName == kShippedExeName) return BrandRename::NotBrandFile;
    const std::string upperName = framework::UpperCase(name);
    std::string target;
    if (upperName == kShippedExeName) {
        target = folder + MainExeName;
    } else if (upperName == kShippedSignatureName) {
        target = folder + MainExeName + ".sha";
    } else {
        return BrandRename::NotBrandFile;
    }
    // An earlier installation of the same brand leaves its copy behind; the
    // rename would fail on it.
    framework::DeleteFileAt(target);
    return framework::RenameFile(folder + name, target) ? BrandRename::Renamed : BrandRename::Failed;
}
