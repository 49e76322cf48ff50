// Which record names may be written below a destination folder. The setup's
// extractor and `norixpack extract` apply the same rule, so an archive that
// one refuses the other refuses too.
#pragma once

#include <string_view>

namespace norix::formats {

// Refused: an empty name, one that begins with a backslash or slash, one with a
// drive prefix ("C:..."), and one with a ".." component between backslashes or
// slashes; also one holding a zero byte, which would cut the path short.
// Anything else stays relative to the destination.
bool IsSafeArchiveName(std::string_view name);

// A ".dir" member expands into a folder named like it less the extension, so
// that folder name must pass the rule as well: "...dir" would expand into "..".
// Its last component may not be "." either, which is the member's own folder.
bool IsSafeDirArchiveName(std::string_view name);

}  // namespace norix::formats
