// A product's version as numbers: what norixpack takes as --version, what the
// stub's version resource holds and what the installed-programs entry shows as
// DisplayVersion, so that the next install can tell whether it is older, the
// same or newer than the one installed.
//
// A version is one to four decimal numbers, each 0 to 65535 (as Windows'
// version resource holds them), between dots; missing parts are 0, so 2.4 is
// 2.4.0.0, and leading zeros count nothing (2.04 is 2.4). Any other text (a
// blank, a sign, a fifth part, "2.4-beta") is no version, and a comparison
// with it is Unknown: the setup cannot tell it is older, and does not refuse.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "formats/wide_text.h"

namespace norix::formats {

// The four parts of a fixed version: major, minor, build, revision.
using VersionNumber = std::array<std::uint16_t, 4>;

// Nothing for a text that is no version. The packer's command line (char) and
// the setup's registry and profile texts (WideChar) alike.
std::optional<VersionNumber> ParseVersionNumber(std::string_view text);
std::optional<VersionNumber> ParseVersionNumber(WideTextView text);

enum class VersionOrder { Older, Same, Newer, Unknown };

// How `version` stands to `other`: Older when it is the older one; Unknown
// when either is no version.
VersionOrder CompareVersions(const std::optional<VersionNumber>& version, const std::optional<VersionNumber>& other);

}  // namespace norix::formats
