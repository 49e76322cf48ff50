// The setup's program-wide values, in one place so that every reader and
// writer of shared state is easy to find.
//
// The strings of start-up are set on the main thread before the install
// worker starts and only read afterwards. The worker's results are written
// before it clears InstallRunning and posts its close request; FormClose reads
// them only after that request, so no lock is needed.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/payload_trailer.h"
#include "setup/common/exit_code.h"

namespace norix::setup {


// Set by start-up.
// Texts are UTF-16 (see setup/framework/text_encoding.h).
extern std::wstring WorkspaceDir;  // always "C:\~PhoneSetupTemp\"
extern std::wstring InstallDir;    // chosen folder, trimmed, ending in a backslash
extern std::wstring BrandName;     // the profile's `main` less its last four characters
extern std::wstring MainExeName;   // the profile's `main`, ASCII letters upper-cased
// The bytes the install takes on its drive at its peak, as the profile tells
// (its installed size and its directory archives); 0 when it does not.
extern std::uint64_t InstallSpaceNeeded;
// The publisher's entry in Windows' installed programs, as the profile's
// [uninstall] section gives it (formats/setup_profile.h); no entry is written
// while displayName is empty.
struct InstalledProgramsEntry {
    std::wstring displayName;
    std::wstring displayVersion;
    std::wstring publisher;
    std::wstring quietSwitch;  // the uninstaller's switch for running without a window
};
extern InstalledProgramsEntry ProgramsEntry;

// Written by ExtractPayloadMember on the main thread during start-up: the
// lengths of the members copied so far, by member index. Member i is found
// from the lengths of members 0 to i - 1, so members are copied in index order.
extern std::uint32_t PayloadMemberLengths[norix::formats::kPayloadMemberCount];

// "0x" and the locale identifier in at least four lower-case hex digits: the
// language file's name. Written by ResolveLanguageTag at the first message
// lookup on the main thread (cleared by ForgetMessageCatalogue); empty before,
// only read afterwards, the worker's lookups included.
extern std::wstring LanguageTag;

// The install worker's state and results. InstallRunning is set and cleared
// by the worker and read by the window thread at any time; InstallSucceeded is
// written by the worker and read by the close handler after its close request.
extern std::atomic<bool> InstallRunning;
extern std::atomic<bool> InstallSucceeded;
extern std::wstring FailureText;
// The exit code that goes with FailureText; written with it.
extern ExitCode FailureOutcome;
extern std::wstring UpdaterPath;
// The bytes of the product's files as the install left them (CommitInstall).
extern std::uint64_t InstalledBytes;
extern HANDLE InstallThread;

// The close handler's request that the worker stop. Raised by RequestWorkerStop
// (FormClose, main thread) and lowered by ClearWorkerStop before a worker
// starts, both under the lock of worker_stop.h and only through them, so that
// no update of the worker can slip in after the stop; the worker reads it
// through WorkerStopRequested between its steps.
extern std::atomic<bool> WorkerStopRequest;

// The setup's exit code once the progress window has opened: set by RunSetup
// before the message loop and by FormClose at its end, on the main thread.
extern ExitCode SetupOutcome;

}  // namespace norix::setup
