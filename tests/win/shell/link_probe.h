// Reads a .lnk file back through the shell's link object.
#pragma once

#include <optional>
#include <string>

namespace norix::testing {

struct LinkFields {
    std::wstring target;
    std::wstring arguments;
    std::wstring workingDir;
    std::wstring description;
};

std::optional<LinkFields> ReadLink(const std::wstring& linkPath);

}  // namespace norix::testing
