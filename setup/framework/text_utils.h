// String helpers with the semantics the setup relies on: only ASCII letters
// are ever folded, and only characters up to U+0020 count as blanks, so that
// a Chinese or Cyrillic name keeps every character it has.
#pragma once

#include <string>

namespace norix::setup::framework {

// Removes leading and trailing characters U+0000 to U+0020 (blanks and control characters).
std::wstring Trim(const std::wstring& text);

// Folds only a-z / A-Z; every other character stays as it is.
std::wstring UpperCase(const std::wstring& text);
std::wstring LowerCase(const std::wstring& text);

// Replaces every occurrence of `pattern` (ASCII letters matched without regard
// to case) by `replacement`, scanning left to right without overlaps. An empty
// pattern changes nothing.
std::wstring ReplaceAllIgnoreCase(const std::wstring& text, const std::wstring& pattern,
                                  const std::wstring& replacement);

// Whether `text` begins with `prefix`, ASCII letters matched without regard to case.
bool StartsWithIgnoreCase(const std::wstring& text, const std::wstring& prefix);

// The part of `path` from its last "." behind the last "\" or ":", dot
// included; empty when there is none.
std::wstring ExtractFileExt(const std::wstring& path);

// The decimal digits of `value`, with a leading "-" when it is negative.
std::wstring DecimalText(long long value);

}  // namespace norix::setup::framework
