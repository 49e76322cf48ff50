// Copies the payload appended to the setup's own file into the workspace,
// loads the compression library from there and unpacks the language files.
#pragma once

#include <string>

#include "setup/framework/handles.h"

namespace norix::setup {

// Copies member `index` (0 to 3) of the open setup file into WorkspaceDir +
// `name`, recording its length in PayloadMemberLengths, in chunks of at most kCopyPieceSize bytes. On failure closes the setup
// file (and the member file) and raises framework::Exception("error").
void ExtractPayloadMember(framework::FileHandle& setupFile, int index, const std::wstring& name);

// For the running setup: its own executable is the setup file.
bool PrepareWorkspace();

// The same for the setup file at `setupPath`. True when the workspace holds the
// four members and the unpacked language files and TheLibrary exists;
// false after the user has been told why.
bool PrepareWorkspaceFrom(const std::wstring& setupPath);

// The messages of PrepareWorkspace, shown before any language file exists,
// and the one of a second copy of the setup, which never reads one: built in,
// Chinese for the four Chinese locales and English otherwise.
enum class StartupMessage { Folder, Open, Marker, Copy, AnotherCopy };

// A box with no owner, an OK button and no icon; the locale is read anew each time.
void ShowStartupMessage(StartupMessage message);

}  // namespace norix::setup
