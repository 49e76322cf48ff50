// String helpers with the byte semantics the setup relies on: texts are ANSI
// code page bytes (GBK for Chinese), so only ASCII letters are ever folded and
// bytes of 0x80 and above are never taken for blanks or letters.
#pragma once

#include <string>

namespace norix::setup::framework {

// Removes leading and trailing bytes 0x00 to 0x20 (blanks and control characters).
std::string Trim(const std::string& text);

// Folds only a-z / A-Z; every other byte stays as it is.
std::string UpperCase(const std::string& text);
std::string LowerCase(const std::string& text);

// Replaces every occurrence of `pattern` (ASCII letters matched without regard
// to case) by `replacement`, scanning left to right without overlaps. An empty
// pattern changes nothing.
std::string ReplaceAllIgnoreCase(const std::string& text, const std::string& pattern,
                                 const std::string& replacement);

// The part of `path` from its last "." behind the last "\" or ":", dot
// included; empty when there is none.
std::string ExtractFileExt(const std::string& path);

}  // namespace norix::setup::framework
