// The setup's own texts (paths, registry data) in the portable formats it
// shares: Windows' wide characters where they are UTF-16 (the setup and the
// uninstaller take them as they stand), char16_t elsewhere (tests, fuzzing).
#pragma once

#include <cwchar>
#include <string>
#include <string_view>

namespace norix::formats {

#if WCHAR_MAX == 0xFFFF
using WideChar = wchar_t;
#define NORIX_WIDE_TEXT(text) L##text
#else
using WideChar = char16_t;
#define NORIX_WIDE_TEXT(text) u##text
#endif
using WideText = std::basic_string<WideChar>;
using WideTextView = std::basic_string_view<WideChar>;

}  // namespace norix::formats
