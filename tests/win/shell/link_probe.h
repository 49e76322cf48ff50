// Reads a .lnk file back through the shell's link object.
#pragma once

#include <optional>
#include <string>

namespace norix::testing {

struct LinkFields {
    std::string target;
    std::string arguments;
    std::string workingDir;
    std::string description;
};

std::optional<LinkFields> ReadLink(const std::string& linkPath);

}  // namespace norix::testing
