/*
 * Passes the request and its result straight through to the framework's folder picker.
 */
#include "setup/ui/install_dir_browser.h"

#include "setup/framework/select_directory.h"

bool BrowseForInstallDir(const std::string& title, const std::string& root, std::string& folder) {
    return framework::SelectDirectory(title, root, folder);
}
