// The folder walk of the install worker and of the directory archive
// expansion: one enumeration of folder + "*" with a find record of its own.
#pragma once

#include <functional>
#include <string>

namespace norix::setup {

enum class WalkResult {
    Completed,   // every entry was visited
    NotStarted,  // the enumeration could not be started; GetLastError tells why
    Ended,       // the visitor asked to end the walk
};

// Visits the file name of every entry but the folder's own "." and "..",
// which a drive's root does not have. `visit` returns false to end the walk.
// The enumeration is closed on every way out.
WalkResult WalkFolder(const std::wstring& folder, const std::function<bool(const std::wstring& name)>& visit);

}  // namespace norix::setup
