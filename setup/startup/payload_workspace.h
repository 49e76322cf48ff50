// Copies the payload appended to the setup's own file into the workspace,
// loads the compression library from there and unpacks the language files.
#pragma once

#include <cstdint>
#include <string>

#include "setup/framework/handles.h"

// Lengths of the members copied so far, by member index; member i is found
// from the lengths of members 0 to i - 1, so members are copied in index order.
extern std::uint32_t PayloadMemberLengths[4];

// Copies member `index` (0 to 3) of the open setup file into WorkspaceDir +
// `name`, in chunks of at most kCopyPieceSize bytes. On failure closes the setup
// file (and the member file) and raises framework::Exception("error").
void ExtractPayloadMember(framework::FileHandle& setupFile, int index, const std::string& name);

// For the running setup: its own executable is the setup file.
bool PrepareWorkspace();

// The same for the setup file at `setupPath`. True when the workspace holds the
// four members and the unpacked language files and TheCompressor exists;
// false after the user has been told why.
bool PrepareWorkspaceFrom(const std::string& setupPath);
