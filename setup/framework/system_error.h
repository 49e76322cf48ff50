// The system's own words for an error code, as a user reads them in a
// failure message: "Access is denied.", "There is not enough space on the disk."
#pragma once

#include <string>

namespace norix::setup::framework {

// The system's text for `error` in the system's language (the locale seam),
// falling back to the system's choice of language where that text is missing;
// one line without its line break. Empty when the system has no text for it.
std::wstring SystemErrorText(unsigned long error);

}  // namespace norix::setup::framework
