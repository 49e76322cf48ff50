// The setup's messages from before any language file exists.
#pragma once

#include <string>

namespace norix::setup {

// The messages of PrepareWorkspace, shown before any language file exists,
// and the one of a second copy of the setup, which never reads one: built in,
// Chinese for the four Chinese locales and English otherwise.
enum class StartupMessage { Folder, Open, Marker, Copy, AnotherCopy };

// A box with no owner, an OK button and no icon; the locale is read anew each time.
void ShowStartupMessage(StartupMessage message);

// The file that an earlier install's journal could not put back, and the
// system's words for `error`: shown, as the other built-in texts, before
// anything of this run is unpacked.
void ShowRestoreFailedMessage(const std::wstring& path, unsigned long error);

}  // namespace norix::setup
