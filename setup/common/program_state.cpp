#include "setup/common/program_state.h"

namespace norix::setup {

std::string WorkspaceDir;
std::string InstallDir;
std::string BrandName;
std::string MainExeName;
std::uint32_t PayloadMemberLengths[norix::formats::kPayloadMemberCount] = {};
std::string LanguageTag;

volatile bool InstallRunning = false;
volatile bool InstallSucceeded = false;
std::string FailureText;
std::string UpdaterPath;
HANDLE InstallThread = nullptr;
std::atomic<bool> WorkerStopRequest{false};

}  // namespace norix::setup
