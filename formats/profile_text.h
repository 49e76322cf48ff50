// INI text read the way the Windows profile functions read it, for the checks
// of norixpack (the setup profile and the language files) on any host. The
// setup itself reads its files through GetPrivateProfileStringA; this follows
// the same rules:
//   - lines end at LF, a CR before it is dropped; blanks around a line do not count;
//   - "[name]" opens a section; section and key names match without regard to
//     ASCII letter case, and the first matching key wins;
//   - blanks at both ends of a value are not part of it, and a value wholly
//     enclosed in a pair of double or single quotes loses them;
//   - a value is cut to 2,047 bytes, as the setup's 2,048-byte buffer cuts it;
//   - a line without "=" and a comment line (";") hold no key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace norix::formats {

inline constexpr std::size_t kMaxProfileValueLength = 2047;

// The value of `key` in `section`, or nothing when the section or key is missing.
std::optional<std::string> ReadProfileValue(std::string_view text, std::string_view section, std::string_view key);

// Why the bytes are not GBK text (a byte that starts no character, a lead
// byte without its trail byte, a zero byte), or an empty string when they are.
std::string GbkTextProblem(std::string_view text);

}  // namespace norix::formats
