// The version resource (RT_VERSION) that Windows' GetFileVersionInfo reads: a
// tree of blocks, each a header (wLength, wValueLength, wType), a UTF-16 key
// ending in a zero, its value and its children, every value and child starting
// on a 32-bit boundary of the resource. The root VS_VERSION_INFO holds the
// fixed part (VS_FIXEDFILEINFO), a StringFileInfo with one string table and a
// VarFileInfo whose Translation names that table's language and code page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/byte_writer.h"
#include "formats/product_version.h"

namespace norix::formats {

// "2.4.1.0".
std::string VersionNumberText(const VersionNumber& version);

// The table every resource norixpack writes carries: US English, UTF-16.
inline constexpr char16_t kVersionStringTable[] = u"040904B0";
inline constexpr std::uint16_t kVersionLanguage = 0x0409;
inline constexpr std::uint16_t kVersionCodePage = 1200;

using VersionString = std::pair<std::u16string, std::u16string>;  // key, value

struct VersionInfo {
    VersionNumber fileVersion{};
    VersionNumber productVersion{};
    std::vector<VersionString> strings;  // of the first string table, in its order
};

// A VS_VERSIONINFO of an application for Windows NT, file and product
// version `version`, the strings in one table kVersionStringTable.
ByteVector BuildVersionResource(const VersionNumber& version, const std::vector<VersionString>& strings);

// The fixed versions and the first string table; false when the bytes are
// no version resource or a block runs past its parent.
bool ReadVersionResource(const ByteVector& resource, VersionInfo& info);

// The value of `key` among the strings, or an empty text.
std::u16string VersionStringValue(const VersionInfo& info, std::u16string_view key);

}  // namespace norix::formats
