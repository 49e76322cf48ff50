// The fields of the install record's lines (install_record.h draws them): how
// a field is escaped, how numbers and names are written and read, and the
// rules its paths and keys follow, for the record's writer and reader alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/install_record.h"

namespace norix::formats::record_fields {

using TextView = WideTextView;

// '%' and every code unit below U+0020 as '%' and two hex digits.
void AppendEscaped(WideText& line, TextView field);
// Nothing for a '%' not followed by the canonical escape of such a unit, or
// for a code unit below U+0020 standing as it is.
std::optional<WideText> Unescaped(TextView field);

void AppendAscii(WideText& line, const char* ascii);
bool EqualsAscii(TextView text, const char* ascii);

void AppendDecimal(WideText& line, std::uint64_t value);
void AppendHash(WideText& line, std::uint64_t hash);
// Digits only, no sign or blank, within 64 bits.
std::optional<std::uint64_t> DecimalOf(TextView text);
// Exactly 16 hex digits.
std::optional<std::uint64_t> HashOf(TextView text);

const char* RootName(RegistryRoot root);
const char* ViewName(RegistryView view);
const char* TypeName(RegistryValueType type);
std::optional<RegistryRoot> RootOf(TextView name);
std::optional<RegistryView> ViewOf(TextView name);
std::optional<RegistryValueType> TypeOf(TextView name);

// Relative to the install folder: components that are not empty, "." or
// "..", no ':', '/' or control character.
bool IsRecordRelativePath(TextView path);
// "X:\" or "\\server\share\" and then such components (no "\\?\" forms).
bool IsRecordFullPath(TextView path);
// A registry key below its root: components that are not empty.
bool IsRecordKeyPath(TextView path);

}  // namespace norix::formats::record_fields
