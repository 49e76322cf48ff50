#include "setup/install/worker_folder_walk.h"

#include <windows.h>

#include "setup/framework/handles.h"

namespace norix::setup {

WalkResult WalkFolder(const std::string& folder, const std::function<bool(const std::string& name)>& visit) {
    // A record per walk rather than one for the whole program: nested walks
    // then cannot see each other's entries, whatever order they run in.
    WIN32_FIND_DATAA entry{};
    framework::FindHandle find(::FindFirstFileA((folder + "*").c_str(), &entry));
    if (!find) return WalkResult::NotStarted;
    while (::FindNextFileA(find.Get(), &entry)) {
        const std::string name = entry.cFileName;
        if (!visit(name)) return WalkResult::Ended;
    }
    return WalkResult::Completed;
}

}  // namespace norix::setup
