// Writes one shell link (.lnk) through the shell's link object.
#pragma once

#include <string>

// Icon, hot key and show state stay at the link object's defaults. True only
// when the link file was saved. Initialises the component library for the
// length of the call, so it may be called any number of times in a row.
bool CreateShortcut(const std::string& target, const std::string& arguments,
                    const std::string& workingDir, const std::string& linkPath,
                    const std::string& description);
