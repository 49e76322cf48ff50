#include "setup/install/workspace_guard.h"

#include <windows.h>

#include "setup/common/clear_folder.h"
#include "setup/common/program_state.h"
#include "setup/framework/folder_security.h"
#include "setup/install/install_journal.h"
#include "setup/install/library_binding.h"

namespace norix::setup {

WorkspaceGuard::~WorkspaceGuard() { ReleaseWorkspace(); }

void ReleaseWorkspace() {
    TheLibrary.reset();
    try {
        const JournalResult undone = RollBackInstall();
        if (!framework::FolderEntry(WorkspaceDir).IsPrivate()) return;
        // A journal that could not put everything back stays for the next
        // run, which tries again before anything else.
        ClearFolder(WorkspaceDir, undone.complete ? L"" : kInstallJournalName);
        ::RemoveDirectoryW(WorkspaceDir.c_str());
    } catch (...) {
        // What cannot be removed stays; the setup is ending either way.
    }
}

}  // namespace norix::setup
