// What the packer refuses of a product tree, and how Windows compares names:
// the checks of norixpack and verify on the GBK names a setup installs.
// Apart from archive_name.h, so that the setup, which only applies the
// extractor's name rule, carries none of this.
#pragma once

#include <string>
#include <string_view>

namespace norix::formats {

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
