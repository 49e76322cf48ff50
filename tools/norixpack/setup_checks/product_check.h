// The product archive of a setup: every stream, record and name at any depth,
// the tree the setup installs from it, and what that tree holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/norixpack/setup_checks/member_checks.h"
#include "tools/norixpack/setup_checks/problems.h"

namespace norixpack {

// One entry of the installed tree as the setup creates it.
struct InstalledEntry {
    std::string path;  // GBK, below the install folder, '\' between folders
    bool isFolder = false;
    std::uint64_t size = 0;  // a file's bytes; for a folder, the bytes of every file below it
    std::uint64_t files = 0; // for a folder, the files below it
    std::uint64_t archiveSize = 0;  // for a folder, the bytes of the ".dir" member it is expanded from
    int depth = 0;
};

struct ProductTotals {
    std::uint64_t files = 0;    // at every depth
    std::uint64_t folders = 0;  // below the install folder
    std::uint64_t bytes = 0;    // of every file
    // Of every ".dir" member at every depth: each lies on the drive while it is expanded.
    std::uint64_t directoryArchiveBytes = 0;
};

ProductTotals TotalsOf(const std::vector<InstalledEntry>& tree);

// Every stream and record, every name against the setup's name rule, every
// nested ".dir" archive at any depth; the brand's executable at the top and
// update\selfhood.exe. `tree` receives the tree as installed, with the
// brand's files renamed as the install worker renames them.
Problems CheckProductArchive(const std::vector<unsigned char>& compressed, const ProfileFacts& profile,
                             std::vector<InstalledEntry>& tree);

// What norixpack setup checks of the product archive it packs, given
// ready-made or built from a folder: every stream, record and name as above,
// without looking for particular files. Counts what it holds.
Problems CheckProductRecords(const std::vector<unsigned char>& compressed, ProductTotals& totals);

}  // namespace norixpack
