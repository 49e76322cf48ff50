// The workspace's end: the guard that start-up holds for the whole run, and
// the release that the guard and the completion call.
#pragma once

namespace norix::setup {

// Destroys TheLibrary first (the library's file lies in the workspace and
// cannot go while it is loaded), undoes an install that was neither committed
// nor rolled back (its journal lies there too), then empties and removes
// WorkspaceDir, but only while it is a private folder (see
// framework::FolderEntry): a folder the setup refused to use, or a link in
// its place, is left as it is. Reports nothing; what cannot be deleted stays.
// Safe to call more than once.
void ReleaseWorkspace();

// Start-up's first local once the workspace is claimed: releases the
// workspace on every way out of the run.
class WorkspaceGuard {
public:
    WorkspaceGuard() = default;
    ~WorkspaceGuard();

    WorkspaceGuard(const WorkspaceGuard&) = delete;
    WorkspaceGuard& operator=(const WorkspaceGuard&) = delete;
};

}  // namespace norix::setup
