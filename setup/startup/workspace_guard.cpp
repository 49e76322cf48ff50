#include "setup/startup/workspace_guard.h"

#include <windows.h>

#include "setup/common/program_state.h"
#include "setup/install/compress.h"
#include "setup/common/clear_folder.h"

TDelTmpFile::~TDelTmpFile() {
    // The library's file lies in the workspace and cannot go while it is loaded.
    delete TheCompressor;
    TheCompressor = nullptr;
    try {
        ClearFolder(WorkspaceDir);
    } catch (...) {
        // The clean-up reports nothing; what cannot go stays.
    }
    ::RemoveDirectoryA(WorkspaceDir.c_str());
}
