#include "setup/install/worker_folder_walk.h"

#include <windows.h>

#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"

namespace norix::setup {

WalkResult WalkFolder(const std::wstring& folder, const std::function<bool(const std::wstring& name)>& visit) {
    // A record per walk rather than one for the whole program: nested walks
    // then cannot see each other's entries, whatever order they run in.
    WIN32_FIND_DATAW entry{};
    framework::FindHandle find(::FindFirstFileW(framework::ExtendedLengthPath(folder + L"*").c_str(), &entry));
    if (!find) return WalkResult::NotStarted;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!visit(name)) return WalkResult::Ended;
    } while (::FindNextFileW(find.Get(), &entry));
    return WalkResult::Completed;
}

}  // namespace norix::setup
