#include "setup/install/install_session.h"

#include "setup/common/clear_folder.h"
#include "setup/common/message_catalogue.h"
#include "setup/framework/folder_security.h"
#include "setup/install/library_binding.h"

namespace norix::setup {

namespace {

InstallSession* Current = nullptr;

}  // namespace

InstallSession::InstallSession() : outer_(Current) { Current = this; }

InstallSession::~InstallSession() {
    ReleaseWorkspace();
    Current = outer_;
}

InstallSession& Session() { return *Current; }

void InstallSession::UseWorkspace(const std::wstring& folder) {
    workspaceDir = folder;
    UseMessageFolder(folder);
}

void InstallSession::ReleaseWorkspace() {
    library.reset();
    try {
        const JournalResult undone = journal.RollBack();
        if (workspaceDir.empty() || !framework::FolderEntry(workspaceDir).IsPrivate()) return;
        // A journal that could not put everything back stays for the next
        // run, which tries again before anything else.
        ClearFolder(workspaceDir, undone.complete ? L"" : kInstallJournalName);
        ::RemoveDirectoryW(workspaceDir.c_str());
    } catch (...) {
        // What cannot be removed stays; the setup is ending either way.
    }
}

}  // namespace norix::setup
