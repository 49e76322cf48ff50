// Which record names may be written below a destination folder. The setup's
// extractor and `norixpack extract` apply the same rule, so an archive that
// one refuses the other refuses too.
#pragma once

#include <string>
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

// Why an entry of a packed folder would not install as itself, or an empty
// string when it would. `name` is the entry's name in the GBK code page as it
// ends up in the install folder: a file's record name, or a folder's name
// without the ".dir" of its member. Everything IsSafeArchiveName or
// IsSafeDirArchiveName refuses is refused here too, and besides what Windows
// would change, refuse or open as a device: a file ending in ".dir" (taken for
// a folder's archive), a name ending in a dot or a blank, a reserved device
// name with or without extension, the characters < > : " | ? * \ / and control
// characters, a character whose GBK form contains the separator byte 0x5C, and
// ".ntmp", the extractor's temporary file in every folder it fills.
// The packer refuses such names, and verify reports them in built archives.
std::string InstalledNameProblem(std::string_view name, bool isFolder);

// The form under which Windows compares names in one folder: letters folded
// to upper case, the full-width, Greek, Cyrillic and Roman-numeral letters of
// GBK included. Two entries of one folder with the same key would overwrite
// each other.
std::string NameCaseKey(std::string_view name);

}  // namespace norix::formats
