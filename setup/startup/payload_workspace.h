// Copies the payload appended to the setup's own file into the workspace it
// claims, loads the compression library from there and unpacks the language
// files, telling the user (startup_messages.h) why when it cannot.
#pragma once

#include <string>

#include "setup/framework/handles.h"
#include "setup/startup/startup_messages.h"

namespace norix::setup {

// Copies member `index` (0 to 3) of the open setup file into the session's
// workspaceDir + `name`, recording its length in the session's
// payloadMemberLengths, in chunks of at most kCopyPieceSize bytes. On failure
// closes the setup file (and the member file) and raises
// framework::Exception("error").
void ExtractPayloadMember(framework::FileHandle& setupFile, int index, const std::wstring& name);

// For the running setup: its own executable is the setup file.
bool PrepareWorkspace();

// The same for the setup file at `setupPath`. True when the workspace holds the
// four members and the unpacked language files and the session's library
// exists; false after the user has been told why.
bool PrepareWorkspaceFrom(const std::wstring& setupPath);

}  // namespace norix::setup
