/*
 * Gives the program-wide values their storage and starting state. Both outcomes begin as
 * WriteFailed, so a run that ends before anything else is recorded reports a failed write; no
 * worker is marked as running or stopping.
 */
#include "setup/common/program_state.h"

namespace norix::setup {

std::wstring WorkspaceDir;
std::wstring InstallDir;
std::wstring BrandName;
std::wstring MainExeName;
std::uint64_t InstallSpaceNeeded = 0;
InstalledProgramsEntry ProgramsEntry;
std::uint32_t PayloadMemberLengths[norix::formats::kPayloadMemberCount] = {};
std::wstring LanguageTag;

std::atomic<bool> InstallRunning{false};
std::atomic<bool> InstallSucceeded{false};
std::wstring FailureText;
ExitCode FailureOutcome = ExitCode::WriteFailed;
ExitCode SetupOutcome = ExitCode::WriteFailed;
std::wstring UpdaterPath;
std::uint64_t InstalledBytes = 0;
HANDLE InstallThread = nullptr;
std::atomic<bool> WorkerStopRequest{false};

}  // namespace norix::setup
