// Writes one shell link (.lnk) through the shell's link object.
#pragma once

#include <string>

namespace norix::setup {

// Icon, hot key and show state stay at the link object's defaults. True when
// the link object was made and offered its file interface: false means no
// link can be written at all. Whether this link's file was saved is told
// apart, through `saved` when given, so that one link that cannot be saved
// (a locked file, a missing folder) does not pass for a broken shell.
// Initialises the component library for the length of the call, so it may
// be called any number of times in a row.
bool CreateShortcut(const std::wstring& target, const std::wstring& arguments,
                    const std::wstring& workingDir, const std::wstring& linkPath,
                    const std::wstring& description, bool* saved = nullptr);

}  // namespace norix::setup
