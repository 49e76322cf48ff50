// The brand's names for the product's main executable and its signature file.
#pragma once

#include <string>

enum class BrandRename {
    NotBrandFile,  // not NORIX.EXE or NORIX.EXE.SHA, or the brand is NORIX itself
    Renamed,
    Failed,        // GetLastError tells why
};

// The file `name` in `folder` (ending in a backslash) becomes MainExeName, or
// MainExeName + ".sha" for the signature file; an older file of that name is
// deleted first. Names are matched with their ASCII letters upper-cased.
BrandRename RenameBrandFile(const std::string& folder, const std::string& name);
