// One run of the setup and everything it holds: the workspace, the library
// binding, the journal, what the profile says of the product, the worker's
// outcome and the exit code.
//
// RunSetupSteps creates the session once the run is known to be the only
// copy, and its end releases the workspace: the library is unloaded, an
// install neither committed nor rolled back is undone, and the workspace is
// emptied. Each part names who writes it and on which thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "formats/payload_trailer.h"
#include "setup/common/exit_code.h"
#include "setup/common/product_place.h"
#include "setup/install/install_journal.h"

namespace norix::setup {

class LibraryBinding;

// The profile's values beside the product's place.
struct ProfileValues {
    // The bytes the install takes on its drive at its peak, as the profile
    // tells (its installed size and its directory archives); 0 when it does not.
    std::uint64_t installSpaceNeeded = 0;
    // The publisher's entry in Windows' installed programs; none is written
    // while its displayName is empty.
    InstalledProgramsEntry programsEntry;
};

// The install worker's state and results. `running` is set and cleared by the
// worker and read by the window thread at any time; the results are written
// by the worker before it clears `running` and posts its close request, and
// the close handler reads them only after that request, so no lock is needed.
struct WorkerOutcome {
    std::atomic<bool> running{false};
    std::atomic<bool> succeeded{false};
    std::wstring failureText;
    ExitCode failureOutcome = ExitCode::WriteFailed;  // goes with failureText
    std::wstring updaterPath;
    std::uint64_t installedBytes = 0;  // the product's files as the commit left them
    HANDLE thread = nullptr;           // the worker's thread while it may run
};

class InstallSession {
public:
    // Becomes the run's session (Session()). The setup makes one; a session
    // made while another exists stands in for it until it ends.
    InstallSession();
    // Releases the workspace (ReleaseWorkspace).
    ~InstallSession();

    InstallSession(const InstallSession&) = delete;
    InstallSession& operator=(const InstallSession&) = delete;

    // Claims `folder` (ending in a backslash) as the workspace: the payload's
    // members, the journal and the language files lie there.
    void UseWorkspace(const std::wstring& folder);

    // Unloads the library first (its file lies in the workspace and cannot go
    // while it is loaded), undoes an install that was neither committed nor
    // rolled back (its journal lies there too), then empties and removes the
    // workspace, but only while it is a private folder (see
    // framework::FolderEntry): a folder the setup refused to use, or a link in
    // its place, is left as it is. Reports nothing; what cannot be deleted
    // stays. Safe to call more than once.
    void ReleaseWorkspace();

    // Set by start-up on the main thread, only read once the worker runs.
    std::wstring workspaceDir;  // ending in a backslash; empty until claimed
    // The lengths of the payload's members copied so far, by member index:
    // member i is found from members 0 to i - 1, so they are copied in order.
    std::uint32_t payloadMemberLengths[norix::formats::kPayloadMemberCount] = {};
    ProductPlace product;
    ProfileValues profile;

    // Loaded by start-up, unloaded by ReleaseWorkspace on the main thread once
    // no worker runs; the worker only calls it.
    std::unique_ptr<LibraryBinding> library;
    // Begun by start-up; the worker has it between its start and its end.
    InstallJournal journal;
    WorkerOutcome worker;

    // The exit code once the progress window has opened: set before the
    // message loop and by the completion, on the main thread.
    ExitCode outcome = ExitCode::WriteFailed;

private:
    InstallSession* outer_;
};

// The run's session. Only while one exists.
InstallSession& Session();

}  // namespace norix::setup
