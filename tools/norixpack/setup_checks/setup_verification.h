// norixpack verify's checks of a whole setup file, apart from the command so
// that the fuzz target can run them on any bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/norixpack/setup_checks/member_checks.h"
#include "tools/norixpack/setup_checks/product_check.h"
#include "tools/norixpack/setup_checks/problems.h"

namespace norixpack {

struct Verification {
    Problems problems;
    std::vector<InstalledEntry> tree;  // as the setup would install it
    std::uint16_t machine = 0;         // the program's
    ProfileFacts profile;
    std::vector<unsigned char> profileText;  // the profile member as stored
};

// How GBK text (names in the archives, a profile without a byte order mark)
// reaches the terminal; null prints the bytes as they are.
using TerminalTextOfGbk = std::string (*)(const std::string& gbk);

// Checks the program, its signature, the trailer and the four members; what
// it finds goes to `out` (nothing when null), its stored texts through
// `terminalText`, the problems into the result.
Verification VerifySetup(const std::vector<unsigned char>& file, std::FILE* out,
                         TerminalTextOfGbk terminalText = nullptr);

}  // namespace norixpack
