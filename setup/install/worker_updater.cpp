#include "setup/install/worker_updater.h"

#include <windows.h>

#include "setup/common/program_state.h"

namespace {

const char kUpdaterName[] = "selfhood.exe";
const char kUpdaterInProduct[] = "update\\selfhood.exe";

}  // namespace

std::string UpdaterPathIn(const std::string& windowsFolder) {
    if (!windowsFolder.empty() && windowsFolder.back() == '\\') return windowsFolder + kUpdaterName;
    return windowsFolder + "\\" + kUpdaterName;
}

std::string PlaceUpdater() {
    const std::string installed = InstallDir + kUpdaterInProduct;
    char windowsFolder[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryA(windowsFolder, sizeof windowsFolder);
    // Without the Windows folder there is nowhere to copy to; "\selfhood.exe"
    // at the root of the current drive would be no better a home for it.
    if (length == 0 || length >= sizeof windowsFolder) return installed;
    const std::string copy = UpdaterPathIn(windowsFolder);
    if (!::CopyFileA(installed.c_str(), copy.c_str(), FALSE)) return installed;
    return copy;
}
