// The checks that `norixpack verify` makes on a built setup and `norixpack
// setup` on its inputs, one member at a time. Each returns the problems it
// found as lines of text (empty when all holds) and what it learnt on the way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/pe_image.h"
#include "support_archive_builder.h"

namespace norixpack {

using Problems = std::vector<std::string>;

// False when the image's header holds a checksum that its bytes do not give.
// An empty checksum field holds (not every linker fills it in).
bool ChecksumHolds(const std::vector<unsigned char>& image, const norix::formats::PeImage& header);

// The library member: a PE DLL of the stub's machine type exporting the four functions.
Problems CheckLibrary(const std::vector<unsigned char>& library, std::uint16_t stubMachine);

struct ProfileFacts {
    std::string main;         // the [brimset] main value
    std::string brandName;    // main less its last four characters
    std::string mainExeName;  // main with a-z upper-cased
};
// default.ini: [brimset] main naming an executable whose name gives a brand.
Problems CheckProfile(const std::vector<unsigned char>& profile, ProfileFacts& facts);

// One language file: GBK text with the section Messages and keys 1 to 27.
Problems CheckLanguageFile(const std::string& name, const std::vector<unsigned char>& text);
// The language archive: decodes, holds the three language files, each of the right shape.
Problems CheckLanguageArchive(const std::vector<unsigned char>& compressed);

// One entry of the installed tree as the setup creates it.
struct InstalledEntry {
    std::string path;  // GBK, below the install folder, '\' between folders
    bool isFolder = false;
    std::uint64_t size = 0;  // a file's bytes; for a folder, the bytes of every file below it
    std::uint64_t files = 0; // for a folder, the files below it
    int depth = 0;
};

// The product archive: every stream and record, every name against the
// setup's name rule, every nested ".dir" archive at any depth; the brand's
// executable at the top and update\selfhood.exe. `tree` receives the tree as
// installed, with the brand's files renamed as the install worker renames them.
Problems CheckProductArchive(const std::vector<unsigned char>& compressed, const ProfileFacts& profile,
                             std::vector<InstalledEntry>& tree);

// What norixpack setup checks of a product archive given ready-made: every
// stream, record and name as above, without looking for particular files.
// Counts what it holds.
Problems CheckProductRecords(const std::vector<unsigned char>& compressed, FolderTotals& totals);

}  // namespace norixpack
