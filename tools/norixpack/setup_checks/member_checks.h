// The checks that `norixpack verify` makes on a built setup and `norixpack
// setup` on its inputs, for the library, the profile and the language set.
// Each returns the problems it found (empty when all holds) and what it
// learnt on the way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/pe_image.h"
#include "tools/norixpack/setup_checks/problems.h"

namespace norixpack {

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

// The name under which the setup installs a product file: NORIX.exe and
// NORIX.exe.sha take the name of the profile's main, as the install worker and
// the expansion rename them; with no main known, every name stays.
std::string BrandRenamed(const std::string& name, const ProfileFacts& profile);

// One language file: GBK text with the section Messages and keys 1 to 27.
Problems CheckLanguageFile(const std::string& name, const std::vector<unsigned char>& text);
// The language archive: decodes, holds the three language files, each of the right shape.
Problems CheckLanguageArchive(const std::vector<unsigned char>& compressed);

}  // namespace norixpack
